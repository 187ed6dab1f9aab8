# Generates ui/ZKL_CFG.uir (the configuration panel):
#   python3 scripts/panels/gen_cfg_panel.py > ui/ZKL_CFG.uir
# Edit the panel here and regenerate; a test loads the result and checks every control.
import os
import re
import sys
from uixml import E, P, cb, ctrl, W, L, item, spacer

UNMARKED = 0xECE9D8
MARKED = 0xFFCC00
# What a signed 16-bit register holds at d decimals; the fields take these ranges at load and the
# pages follow the decimals from there (model/field_ranges.cpp holds the table; a test compares).
def signed16(d):
    return -32768 / 10 ** d, 32767 / 10 ** d


def label(name, text, buddy=None, right=False):
    props = [P("text", "string", text)]
    if buddy:
        props.append(P("buddy", "cstring", buddy))
    if right:
        props.append(P("alignment", "set", "Qt::AlignRight|Qt::AlignVCenter"))
    return W("QLabel", name, props)


def acc(text):
    return P("accessibleName", "string", text)


def indicator(name, n, text, access, width=90, size=None, center=True):
    props = [ctrl(n), P("indicator", "bool", True, dyn=True), acc(access),
             P("text", "string", text),
             P("frameShape", "enum", "QFrame::Panel"), P("frameShadow", "enum", "QFrame::Sunken"),
             P("alignment", "set", "Qt::AlignCenter" if center else "Qt::AlignRight|Qt::AlignVCenter"),
             P("minimumSize", "size", (width, 24)), P("margin", "number", 2)]
    if size:
        props.append(P("font", "font", {"size": size, "bold": True}))
    return W("QLabel", name, props)


# Why the last change or read went as it did, in words, under its status; empty until then. Its
# height is fixed, so a longer text never moves the controls around it.
def reason(name, n, access, width=320):
    return W("QLabel", name, [
        ctrl(n), P("indicator", "bool", True, dyn=True), acc(access), P("text", "string", ""),
        P("wordWrap", "bool", True),
        P("alignment", "set", "Qt::AlignLeft|Qt::AlignTop"),
        P("minimumSize", "size", (width, 54)), P("maximumSize", "size", (width, 54))])


def spin(name, n, lo, hi, access, value=None, readonly=False, width=None):
    props = [ctrl(n), acc(access), P("minimum", "number", lo), P("maximum", "number", hi),
             P("alignment", "set", "Qt::AlignRight|Qt::AlignVCenter"),
             P("keyboardTracking", "bool", False)]
    if value is not None:
        props.append(P("value", "number", value))
    if readonly:
        props += [P("readOnly", "bool", True),
                  P("buttonSymbols", "enum", "QAbstractSpinBox::NoButtons"),
                  P("focusPolicy", "enum", "Qt::TabFocus")]
    if width:
        props.append(P("minimumSize", "size", (width, 0)))
    return W("QSpinBox", name, props)


def dspin(name, n, lo, hi, dec, access, value=None, readonly=False, width=None, step=None,
          visible=True):
    props = [ctrl(n), acc(access), P("decimals", "number", dec), P("minimum", "double", lo),
             P("maximum", "double", hi), P("alignment", "set", "Qt::AlignRight|Qt::AlignVCenter"),
             P("keyboardTracking", "bool", False)]
    if step is not None:
        props.append(P("singleStep", "double", step))
    if value is not None:
        props.append(P("value", "double", value))
    if readonly:
        props += [P("readOnly", "bool", True),
                  P("buttonSymbols", "enum", "QAbstractSpinBox::NoButtons"),
                  P("focusPolicy", "enum", "Qt::TabFocus")]
    if width:
        props.append(P("minimumSize", "size", (width, 0)))
    if not visible:
        props.append(P("visible", "bool", False))
    return W("QDoubleSpinBox", name, props)


def switch(name, n, text, access, on=None, off=None, checked=False, visible=True):
    props = [ctrl(n), acc(access), P("text", "string", text)]
    if on is not None:
        props += [P("onText", "string", on, dyn=True), P("offText", "string", off, dyn=True)]
    if checked:
        props.append(P("checked", "bool", True))
    if not visible:
        props.append(P("visible", "bool", False))
    return W("QCheckBox", name, props)


def button(name, n, text, access, shortcut=None, width=None):
    props = [ctrl(n), acc(access), P("text", "string", text)]
    if shortcut:
        props.append(P("shortcut", "string", shortcut))
    if width:
        props.append(P("minimumSize", "size", (width, 28)))
    return W("QPushButton", name, props)


def led(name, n, access, tip):
    return W("ZLed", name, [ctrl(n), acc(access), P("toolTip", "string", tip),
                            P("minimumSize", "size", (22, 22)), P("maximumSize", "size", (22, 22))])


def timer(name, n, interval):
    return W("ZTimer", name, [ctrl(n), P("interval", "double", interval, dyn=True),
                              P("timerEnabled", "bool", False, dyn=True)])


def ring(name, n, items, access, index=0, width=90):
    ch = [ctrl(n), acc(access), P("minimumSize", "size", (width, 0))]
    if index:
        ch.append(P("currentIndex", "number", index))
    w = W("QComboBox", name, ch)
    for t in items:
        w.children.append(E("item", children=[P("text", "string", t)]))
    return w


def table(name, n, rows, headers, access, height=56, colw=70):
    width = colw * len(headers) + 4
    # A cell of this colour is marked: screen readers are told so.
    ch = [ctrl(n), acc(access), P("markColour", "number", MARKED, dyn=True),
          P("rowCount", "number", rows),
          P("columnCount", "number", len(headers)),
          P("editTriggers", "set", "QAbstractItemView::NoEditTriggers"),
          P("selectionMode", "enum", "QAbstractItemView::NoSelection"),
          P("minimumSize", "size", (width, height)), P("maximumSize", "size", (width, height)),
          P("verticalScrollBarPolicy", "enum", "Qt::ScrollBarAlwaysOff"),
          P("horizontalScrollBarPolicy", "enum", "Qt::ScrollBarAlwaysOff")]
    w = W("QTableWidget", name, ch)
    w.children.append(E("attribute", {"name": "horizontalHeaderDefaultSectionSize"},
                        [E("number", text=str(colw))]))
    w.children.append(E("attribute", {"name": "verticalHeaderDefaultSectionSize"},
                        [E("number", text="30")]))
    w.children.append(E("attribute", {"name": "verticalHeaderVisible"}, [E("bool", text="false")]))
    for r in range(rows):
        w.children.append(E("row", children=[P("text", "string", str(r + 1))]))
    for h in headers:
        w.children.append(E("column", children=[P("text", "string", h)]))
    for r in range(rows):
        for c in range(len(headers)):
            w.children.append(E("item", {"row": r, "column": c},
                                [P("text", "string", ""), P("background", "brush", UNMARKED)]))
    return w


def group(name, title, lay):
    return W("QGroupBox", name, [P("title", "string", title)], layout=lay)


def form(name, rows):
    """rows: (label text, widget) or (None, widget spanning both columns)."""
    items = [P("labelAlignment", "set", "Qt::AlignRight|Qt::AlignVCenter"),
             P("fieldGrowthPolicy", "enum", "QFormLayout::FieldsStayAtSizeHint")]
    for i, (text, w) in enumerate(rows):
        wname = w.attrs["name"]
        if text is None:
            items.append(E("item", {"row": i, "column": 0, "colspan": 2}, [w]))
            continue
        lab = label(wname + "Label", text, buddy=wname)
        if any(c.tag == "property" and c.attrs.get("name") == "visible" for c in w.children):
            lab.children.append(P("visible", "bool", False))  # hidden with its field
        items.append(E("item", {"row": i, "column": 0}, [lab]))
        items.append(E("item", {"row": i, "column": 1}, [w]))
    return E("layout", {"class": "QFormLayout", "name": name}, items)


def hbox(name, widgets, stretch_end=True, stretch_start=False):
    its = []
    if stretch_start:
        its.append(item(spacer(name + "LSp", vertical=False)))
    its += [item(w) if w.tag == "widget" else item(w) for w in widgets]
    if stretch_end:
        its.append(item(spacer(name + "Sp", vertical=False)))
    return L("QHBoxLayout", name, its)


def vbox(name, things, stretch_end=True):
    its = [item(t) for t in things]
    if stretch_end:
        its.append(item(spacer(name + "Sp")))
    return L("QVBoxLayout", name, its)


def page(name, ctrlno, title, lay):
    w = W("QWidget", name, [ctrl(ctrlno)], layout=lay)
    w.children.insert(0, E("attribute", {"name": "title"}, [E("string", text=title)]))
    return w


# ---------------------------------------------------------------- Parameters page
# offset: (mnemonic, control, is_int, decimals; -1 = DP)
def read_paras():
    """The parameter rows of the register map in model/Search_APIs.cpp, the one table of them:
    (mnemonic, control number, 1 for integer kind, decimals or -1 for DP) in offset order."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "model",
                        "Search_APIs.cpp")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    rows = re.findall(r'para\((\d+), "(\w+)", (\d+), ([IS]), (DP|\d)\)', text)
    assert [int(r[0]) for r in rows] == list(range(32)), "the map's 32 parameter rows, in order"
    return [(name, int(c), 1 if kind == "I" else 0, -1 if dec == "DP" else int(dec))
            for _, name, c, kind, dec in rows]


PARAS = read_paras()
DP_DEFAULT = 1  # DP field and the DP-dependent fields agree before the first read
BY_NAME = {p[0]: (k, p) for k, p in enumerate(PARAS)}
PARA_GROUPS = [  # (group, title, mnemonics), as a controller manual orders them; columns below
    ("grpSetValue", "Set point and ramps", ["SV", "RAMP", "SSV", "SPOF", "SOFT", "RUN"]),
    ("grpLimits", "Limits", ["LOLT", "HILT", "OPHL", "OPLL"]),
    ("grpControl", "Control (PID)", ["CTRL", "PB", "TI", "TD", "MR", "AR", "HYS"]),
    ("grpInput", "Input and scaling", ["TYPE", "UNIT", "DP", "SCAL", "SCAH", "PVOF", "PVSE", "FILT",
                                       "CUT"]),
    ("grpOutput", "Outputs and options", ["SOP", "HOP", "EROP", "OPCT", "OPCH", "OPCL"]),
]
PARA_COLUMNS = [["grpSetValue", "grpLimits"], ["grpControl"], ["grpInput"], ["grpOutput"]]
assert sorted(n for g in PARA_GROUPS for n in g[2]) == sorted(p[0] for p in PARAS)


def para_field(name):
    k, (mn, c, is_int, dec) = BY_NAME[name]
    wname = "para" + mn.capitalize()
    access = f"{mn} (offset {k})"
    if is_int:
        w = spin(wname, c, 0, 65535, access, value=DP_DEFAULT if mn == "DP" else 0, width=96)
    else:
        d = DP_DEFAULT if dec < 0 else dec
        w = dspin(wname, c, *signed16(d), d, access, value=0, width=96)
    # Commit: single write; a click in select mode toggles the mark, which is the background.
    w.children.insert(1, cb("Paras_Set_F"))
    r, g, b = (UNMARKED >> 16) & 255, (UNMARKED >> 8) & 255, UNMARKED & 255
    role = E("colorrole", {"role": "Base"}, [E("brush", {"brushstyle": "SolidPattern"}, [
        E("color", {"alpha": "255"}, [E("red", text=str(r)), E("green", text=str(g)),
                                      E("blue", text=str(b))])])])
    w.children.append(E("property", {"name": "palette"}, [E("palette", children=[
        E(state, children=[role]) for state in ("active", "inactive")])]))
    return w


# The language-specific decorations of the Parameters page: a hint and a note in each
# language, pairs (n, n + 3) by control number; the program shows the pair of the language in
# force and hides the others.
DECORATIONS = [  # (language, hint control, hint, note)
    ("En", 6, "Read all (F4) reads the channel's parameters. Edit a value and press Enter to "
              "write that one value at once.",
     "Write to CH writes every value but CTRL. In Select mode click values to mark them and "
     "tick the channels; with nothing marked, all values are written."),
    ("Tc", 8, "讀取參數 (F4) 讀取本通道的參數。修改數值後按 Enter 即單獨寫入該值。",
     "寫入至通道：寫入除 CTRL 外的全部參數。選擇寫入模式：點擊數值加以標記並勾選通道；"
     "未標記任何數值時全部寫入。"),
    ("Sc", 7, "读取参数 (F4) 读取本通道的参数。修改数值后按 Enter 即单独写入该值。",
     "写入至通道：写入除 CTRL 外的全部参数。选择写入模式：点击数值加以标记并勾选通道；"
     "未标记任何数值时全部写入。"),
]


def parameter_decorations():
    def deco(name, n, text, visible):
        props = [ctrl(n), P("text", "string", text), P("wordWrap", "bool", True)]
        if not visible:
            props.append(P("visible", "bool", False))
        return W("QLabel", name, props)
    labels = []
    for lang, n, hint, note in DECORATIONS:
        english = lang == "En"
        labels += [deco("decoHint" + lang, n, hint, english),
                   deco("decoNote" + lang, n + 3, note, english)]
    return vbox("paraDeco", labels, stretch_end=False)


def parameters_page():
    def with_cb(w, name):
        w.children.insert(1, cb(name))
        return w

    top = hbox("paraTop", [
        label("chanLabel", "Channel", buddy="paraChan"),
        with_cb(ring("paraChan", 72, ["CH1", "CH2", "CH3", "CH4"], "Channel"), "CH_idx_F"),
        with_cb(button("btnReadAll", 18, "Read all (F4)", "Read all parameters", shortcut="F4",
                       width=130), "Rd_Paras_btn_F"),
        with_cb(button("btnWrite", 19, "Write to CH", "Write parameters", width=130),
                "Wt_Paras_btn_F"),
        with_cb(switch("swSelect", 59, "Select mode", "Select mode"), "W_Sel_click_F"),
        switch("tickCh1", 63, "CH1", "Write to CH1", visible=False),
        switch("tickCh2", 62, "CH2", "Write to CH2", visible=False),
        switch("tickCh3", 61, "CH3", "Write to CH3", visible=False),
        switch("tickCh4", 60, "CH4", "Write to CH4", visible=False),
    ])
    groups = {}
    for gname, title, names in PARA_GROUPS:
        lay = form(gname + "Form", [(n, para_field(n)) for n in names])
        lay.children.insert(2, P("verticalSpacing", "number", 6))
        groups[gname] = group(gname, title, lay)
    columns = [vbox(f"paraCol{i}", [groups[g] for g in col]) for i, col in enumerate(PARA_COLUMNS)]
    grid = L("QHBoxLayout", "paraGroups", [item(c) for c in columns] +
             [item(spacer("paraGroupsSp", vertical=False))])
    bottom = hbox("paraBottom", [
        label("ver1Label", "Version", buddy="paraVer1"),
        indicator("paraVer1", 70, "----", "Version byte 1", width=60),
        indicator("paraVer2", 71, "----", "Version byte 2", width=60),
        label("paraStatusLabel", "Status", buddy="paraStatus"),
        indicator("paraStatus", 73, "---", "Parameter status", width=160),
    ])
    lay = L("QVBoxLayout", "paraBox", [
        item(top), item(parameter_decorations()), item(grid), item(bottom),
        item(with_cb(timer("paraRwTimer", 74, 0.05), "T_R_W_Paras_F")),
        item(spacer("paraSp")),
    ])
    return page("pageParameters", 1, "Parameters", lay)


# ---------------------------------------------------------------- Alarm & Commu. page
# Item k is line-setting code k: 4 x framing group + baud index, the module's groups being
# 8N2, 8N1, 8O1, 8E1.
LINE_ITEMS = [f"{b} {f}" for f in ("8N2", "8N1", "8O1", "8E1")
              for b in (9600, 19200, 38400, 115200)]


def with_cb(w, name):
    w.children.append(cb(name))
    return w


def alarm_page():
    sel = hbox("alSelRow", [
        with_cb(switch(f"alSel{n}", 29 + n, f"Alarm {n}", f"Show alarm {n}", checked=(n == 1)),
                "AL_click_F")
        for n in range(1, 5)])

    def field(w):
        return with_cb(w, "AL_F")
    # The channel field shows whatever the module holds, even outside 0..3 (marked as wrong), so
    # that a write never sends a clamped channel; only 0..3 is written.
    block = form("alBlockForm", [
        ("Channel (0-3)", field(spin("alChan", 6, 0, 3, "Alarm channel", width=96))),
        ("Value 1", field(dspin("alValue1", 7, *signed16(1), 1, "First value", value=0,
                                width=96))),
        ("Code 1", field(spin("alCode1", 8, 0, 65535, "First code", width=96))),
        ("Value 2", field(dspin("alValue2", 9, *signed16(1), 1, "Second value", value=0,
                                width=96))),
        ("Code 2", field(spin("alCode2", 10, 0, 65535, "Second code", width=96))),
        ("Value 3", field(dspin("alValue3", 11, *signed16(1), 1, "Third value", value=0,
                                width=96))),
    ])
    shared = form("alSharedForm", [
        (f"Shared {i}", spin(f"alShared{i}", c, 0, 65535, f"Shared alarm register {i}", width=96))
        for i, c in zip(range(1, 5), (5, 4, 3, 2))])
    fields = hbox("alFields", [group("grpAlBlock", "Alarm block", block),
                               group("grpAlShared", "All alarms", shared)])
    buttons = hbox("alButtons", [
        with_cb(button("btnReadAlarm", 12, "Read Alarm", "Read Alarm", width=120),
                "Rd_AL_btn_F"),
        with_cb(button("btnWriteAlarm", 18, "Write Alarm", "Write Alarm", width=120),
                "Wt_AL_btn_F"),
        label("alStatusLabel", "Status", buddy="alStatus"),
        indicator("alStatus", 34, "---", "Alarm status", width=140),
    ])
    alarm = group("grpAlarm", "Alarm", vbox("alarmBox", [sel, fields, buttons],
                                            stretch_end=False))
    # The address changes only by a typed value: a step (arrow, wheel) would write it at once.
    addr = with_cb(spin("alAddr", 35, 1, 247, "Module slave address", value=1, width=96),
                   "ID_BR_F")
    addr.children += [P("singleStep", "number", 0),
                      P("buttonSymbols", "enum", "QAbstractSpinBox::NoButtons")]
    com = group("grpCommu", "Module communication", vbox("commuBox", [
        form("commuForm", [
            ("Address", addr),
            ("Line setting", with_cb(ring("alLine", 36, LINE_ITEMS, "Module line setting",
                                          index=4, width=130), "ID_BR_F")),
        ]),
        hbox("commuButtons", [
            with_cb(button("btnReadIdBaud", 25, "Read ID\u3001BAUD", "Read ID and BAUD",
                           width=140), "R_ID_BR_btn_F"),
            label("alAddrStatusLabel", "Status", buddy="alAddrStatus"),
            indicator("alAddrStatus", 37, "---", "Address status", width=120),
        ]),
        reason("alAddrReason", 39, "Address and line setting: why"),
    ], stretch_end=False))
    lay = L("QHBoxLayout", "alPageBox", [
        item(vbox("alLeft", [alarm, with_cb(timer("alTimer", 38, 0.05), "RW_AL_COM_F")])),
        item(vbox("alRight", [com])),
        item(spacer("alPageSp", vertical=False)),
    ])
    return page("pageAlarm", 2, "Alarm && Commu.", lay)


# ---------------------------------------------------------------- Test & Setting page
def with_cb(w, name):
    w.children.insert(1, cb(name))
    return w


# SN fields hold every value the module's two words can carry (year and day 8 bits, month 4,
# number 12): a read never shows a clamped value, and packing never spills into a neighbour.
SN_FIELDS = (("Year", 0, 99), ("Month", 0, 15), ("Day", 0, 255), ("Number", 0, 4095))


def test_page():
    op = group("grpOutputTest", "Output test", vbox("opBox", [
        with_cb(table("opTable", 2, 1, ["CH1", "CH2", "CH3", "CH4"],
                      "Output test channels: click a channel to put it into the test or out"),
                "OP_TB_F"),
        form("opForm", [
            (None, with_cb(switch("opAuto", 3, "Auto test", "Automatic output test"),
                           "At_OP_btn_F")),
            ("Interval (s)", dspin("opInterval", 4, 0.1, 600, 1, "Output test interval",
                                   value=2.0, width=96)),
        ]),
        with_cb(timer("opTimer", 5, 2.0), "OP_Test_T_F"),
    ], stretch_end=False))

    sn_items = [P("horizontalSpacing", "number", 8)]
    for c, (h, _, _) in enumerate(SN_FIELDS):
        sn_items.append(item(label(f"snHead{c}", h), 0, c + 1))
    for g in range(3):
        sn_items.append(item(label(f"snRow{g + 1}", f"SN {g + 1}", buddy=f"sn{g + 1}Year"),
                             g + 1, 0))
        for f, (fname, lo, hi) in enumerate(SN_FIELDS):
            # Only SN 1 is written: SN 2 and SN 3 show what the module holds.
            sn_items.append(item(spin(f"sn{g + 1}{fname}", 10 + 4 * g + f, lo, hi,
                                      f"SN {g + 1} {fname.lower()}", value=0, width=70,
                                      readonly=g > 0),
                                 g + 1, f + 1))
    sn = group("grpSN", "Serial numbers", vbox("snBox", [
        L("QGridLayout", "snGrid", sn_items),
        hbox("snButtons", [
            with_cb(button("btnSnWrite", 22, "Write SN", "Write SN 1 to the module", width=100),
                    "SN_W_F"),
            with_cb(button("btnSnRead", 23, "Read SN", "Read SN 1 to 3 from the module",
                           width=100), "SN_R_F"),
            with_cb(button("btnSnDate", 24, "Today", "Today's date into the SN fields",
                           width=100), "Set_Time_F"),
        ]),
    ], stretch_end=False))

    tr = group("grpTr", "Tr offset", vbox("trBox", [
        form("trForm", [
            ("Tr mode", with_cb(switch("trMode", 30, "Manual", "Tr mode", on="Auto",
                                       off="Manual"), "Tr_Auto_click_F")),
            ("Tr", dspin("trValue", 31, -3276.8, 6553.5, 1, "Tr", readonly=True, width=96)),
            ("Tr offset", dspin("trOffset", 32, -3276.8, 3276.7, 1, "Tr offset", readonly=True,
                                width=96)),
            ("New offset", with_cb(dspin("trNew", 33, -3276.8, 3276.7, 1, "New Tr offset",
                                         value=0, width=96), "TRoffset_F")),
            (None, with_cb(switch("trRead", 34, "Read Tr", "Read Tr"), "R_Tr_btn_F")),
            # Automatic mode only; the panel starts in manual mode.
            ("Ambient", with_cb(dspin("trAmbient", 35, -100, 1000, 1, "Ambient temperature",
                                      value=25.0, width=96, visible=False), "Temper_around_F")),
            (None, with_cb(switch("trAutoAdj", 36, "Auto adjust", "Automatic Tr adjustment",
                                  visible=False), "Auto_adj_Tr_btn_F")),
        ]),
        with_cb(timer("trReadTimer", 37, 1.0), "R_Tr_T_F"),
        with_cb(timer("trAutoTimer", 38, 2.0), "Auto_Tr_T_F"),
    ], stretch_end=False))
    tr.children.insert(1, P("minimumSize", "size", (200, 0)))  # same width in both modes

    init = group("grpInit", "Parameters", vbox("initBox", [
        with_cb(button("btnInit", 40, "Initialise parameters", "Initialise parameters",
                       width=180), "Init_Paras_btn_F"),
        with_cb(timer("initTimer", 41, 1.0), "Init_T_F"),
    ], stretch_end=False))

    status = hbox("testStatusRow", [
        label("testStatusLabel", "Status", buddy="testStatus"),
        indicator("testStatus", 6, "---", "Test status", width=220),
    ])
    lay = L("QVBoxLayout", "testBox", [
        item(L("QHBoxLayout", "testTop", [
            item(vbox("testLeft", [op, init, status])),
            item(vbox("testMid", [tr])),
            item(vbox("testRight", [sn])),
            item(spacer("testTopSp", vertical=False)),
        ])),
        item(spacer("testSp")),
    ])
    return page("pageTest", 3, "Test && Setting", lay)


# ---------------------------------------------------------------- Calibration page
# point: input type code, reference control. The references of points 1..6 are the channel's
# range registers in hundredths (signed); points 7 and 8 are scaled by their field's decimals
# when stored, so they take anything whose register value fits 16 bits.
POINTS = [
    (2, 26), (2, 23), (3, 25), (3, 22), (4, 20), (4, 18), (5, 48), (5, 49)]
RANGE_LO, RANGE_HI = -327.68, 327.67
POINT78_LO, POINT78_HI = -327.68, 327.67
# Type codes the ring starts with; a code read from a module that is not among them is added
# when it arrives, so the ring always shows the channel's own code.
TYPE_CODES = range(16)


def cali_timer(name, n, interval, callback):
    t = timer(name, n, interval)
    t.children.append(cb(callback))
    return t


def cali_page():
    table_w = table("caliTable", 50, 1, ["CH1", "CH2", "CH3", "CH4"], "Calibration channel")
    table_w.children.append(cb("TABLE_F"))
    # Fixed height: an expanding table would pull the whole column apart.
    table_w.children.append(E("property", {"name": "sizePolicy"}, [
        E("sizepolicy", {"hsizetype": "Fixed", "vsizetype": "Fixed"},
          [E("horstretch", text="0"), E("verstretch", text="0")])]))
    chan = group("grpCaliChan", "Channel", vbox("caliChanBox", [
        table_w,
        label("caliChanHint", "Click a channel: its type and ranges are read."),
    ], stretch_end=False))

    pts = [P("horizontalSpacing", "number", 12), P("verticalSpacing", "number", 6)]
    for c, h in enumerate(("Point", "Input type", "AD count", "Reference")):
        pts.append(item(label(f"ptHead{c}", h), 0, c))
    for p, (code, ref) in enumerate(POINTS, start=1):
        sw = switch(f"ptSw{p}", 29 + p, f"Point {p}", f"Calibrate point {p}")
        sw.children.append(cb("Cali_F"))
        pts.append(item(sw, p, 0))
        pts.append(item(label(f"ptType{p}", str(code), right=True), p, 1))
        pts.append(item(spin(f"ptCount{p}", 39 + p, -32768, 32767, f"AD count of point {p}",
                             readonly=True, width=90), p, 2))
        lo, hi = (RANGE_LO, RANGE_HI) if p <= 6 else (POINT78_LO, POINT78_HI)
        f = dspin(f"ptRef{p}", ref, lo, hi, 2, f"Reference of point {p}", value=0, width=100,
                  step=0.01)
        if p <= 6:  # the range registers: a committed value is written at once
            f.children.append(cb("VAL_F"))
        pts.append(item(f, p, 3))
    pts.append(item(label("ptNote", "Switch a point on to read its AD count; switch it off to "
                                    "store it.\nReferences 1..6 are the channel's ranges: Enter "
                                    "writes one."), 9, 0, 1, 4))
    leave = button("btnLeaveCali", 58, "Leave calibration", "Leave calibration", width=160)
    leave.children.append(cb("Out_Cali_F"))
    points = group("grpPoints", "Calibration points", vbox("ptBox", [
        L("QGridLayout", "ptGrid", pts),
        hbox("ptButtons", [leave]),
    ], stretch_end=False))

    set_type = button("btnSetType", 60, "Set type", "Set input type", width=120)
    set_type.children.append(cb("Cali_type_Set_F"))
    items = [str(c) for c in TYPE_CODES]
    inp = group("grpCaliType", "Input type", vbox("caliTypeBox", [
        form("caliTypeForm", [
            ("Type", ring("caliType", 51, items, "Input type code", width=90)),
            ("Live AD count", spin("caliLive", 57, -32768, 32767, "Live AD count",
                                   readonly=True, width=90)),
        ]),
        hbox("caliTypeButtons", [set_type]),
    ], stretch_end=False))

    set_all = button("btnSetAllRange", 59, "Set all range", "Set all range to the ticked channels",
                     width=120)
    set_all.children.append(cb("btn_W_range_F"))
    boxes = [switch(f"caliBox{n}", c, f"CH{n}", f"Set all range to CH{n}")
             for n, c in zip(range(1, 5), (55, 54, 53, 52))]
    ranges = group("grpCaliRanges", "Ranges", vbox("caliRangeBox", [
        hbox("caliBoxRow", boxes),
        hbox("caliRangeButtons", [set_all]),
    ], stretch_end=False))

    status = hbox("caliStatusRow", [
        label("caliStatusLabel", "Status", buddy="caliStatus"),
        indicator("caliStatus", 56, "---", "Calibration status", width=140),
    ])
    timers = [
        cali_timer("caliAdTimer", 61, 0.75, "R_AD_Cnt_F"),
        cali_timer("caliStoreTimer", 62, 0.1, "W_AD_F"),
        cali_timer("caliRangeReadTimer", 63, 0.1, "R_HL_value_F"),
        cali_timer("caliRangeWriteTimer", 64, 0.1, "T_Set_Range_F"),
        cali_timer("caliTypeTimer", 65, 0.1, "T_W_Type_F"),
    ]
    side = vbox("caliSide", [chan, inp, ranges, status] + timers)
    lay = L("QHBoxLayout", "caliBox", [
        item(vbox("caliLeft", [points])),
        item(side),
        item(spacer("caliMainSp", vertical=False)),
    ])
    return page("pageCali", 4, "Calibration", lay)


# ---------------------------------------------------------------- panel-wide view
def live_column():
    def with_cb(w, name):
        w.children.insert(1, cb(name))
        return w

    lamps = hbox("stLamps", sum(([led(f"stLamp{b}", c, f"S{b + 1}", f"Register 196 bit {b}"),
                                  W("QLabel", f"stLampLabel{b}", [P("text", "string", f"S{b + 1}")])]
                                 for b, c in zip(range(4), (24, 23, 22, 21))), []))
    pv = group("grpPV", "PV", vbox("pvBox", [
        form("pvForm", [
            ("PV reading", with_cb(switch("swPV", 20, "Monitor", "PV reading", on="Reading",
                                          off="Monitor"), "R_PV_btn_F")),
            ("PV", indicator("pvValue", 43, "----", "PV", width=150, size=20, center=False)),
            ("Aux. value", dspin("pvAux", 44, 0, 6553.5, 1, "Auxiliary value", readonly=True,
                                 width=96)),
            ("Status bits", W("QWidget", "stLampBox", [], layout=lamps)),
        ]),
        with_cb(timer("pvTimer", 42, 1.0), "R_PV_F"),
    ], stretch_end=False))
    do_items = []
    for n, (sw, lamp) in enumerate(zip((45, 46, 47, 48), (19, 17, 15, 13)), start=1):
        do_items.append(item(switch(f"doSw{n}", sw, f"DO{n}", f"DO{n} switch"), n - 1, 0))
        do_items.append(item(led(f"doLamp{n}", lamp, f"DO{n} lamp", f"Output DO{n}"), n - 1, 1))
    dos = group("grpDO", "Digital outputs", vbox("doBox", [
        L("QGridLayout", "doGrid", do_items),
        with_cb(button("btnDoSet", 49, "Set DO", "Set the digital outputs", width=120), "DO_set_F"),
        form("doForm", [
            (None, with_cb(switch("doAuto", 50, "Auto DO", "Automatic DO sequence"), "At_DO_btn_F")),
            ("Step (s)", dspin("doStep", 51, 0.1, 60, 1, "DO step interval", value=1.0, width=80)),
        ]),
        with_cb(timer("doTimer", 52, 1.0), "T_W_DO_F"),
    ], stretch_end=False))
    module = group("grpModule", "Module", form("moduleForm", [
        ("Status", indicator("cfgStatus", 40, "---", "Panel status", width=90)),
        ("Firmware", indicator("cfgFw", 41, "----", "Firmware version", width=90)),
    ]))
    box = vbox("liveBox", [pv, dos, module])
    box.children[:0] = [P(m, "number", 0) for m in ("leftMargin", "topMargin", "rightMargin",
                                                    "bottomMargin")]
    return W("QWidget", "liveColumn", [P("minimumSize", "size", (300, 0)),
                                        P("maximumSize", "size", (300, 16777215))], layout=box)


# Labels and group boxes that the language switch relabels, by root (the panel or a page):
# numbers from 100 up, clear of the controls the code addresses on the same root.
LABEL_CTRLS = {
    "liveColumn": ["swPVLabel", "pvAuxLabel", "stLampBoxLabel", "grpDO", "doStepLabel",
                   "grpModule", "cfgStatusLabel", "cfgFwLabel"],
    "pageParameters": ["chanLabel", "grpSetValue", "grpLimits", "grpControl", "grpInput",
                       "grpOutput", "ver1Label", "paraStatusLabel"],
    "pageAlarm": ["grpAlarm", "grpAlBlock", "alChanLabel", "alValue1Label", "alCode1Label",
                  "alValue2Label", "alCode2Label", "alValue3Label", "grpAlShared",
                  "alShared1Label", "alShared2Label", "alShared3Label", "alShared4Label",
                  "alStatusLabel", "grpCommu", "alAddrLabel", "alLineLabel", "alAddrStatusLabel"],
    "pageTest": ["grpOutputTest", "opIntervalLabel", "grpInit", "testStatusLabel", "grpTr",
                 "trModeLabel", "trOffsetLabel", "trNewLabel", "trAmbientLabel", "grpSN",
                 "snHead0", "snHead1", "snHead2", "snHead3", "snRow1", "snRow2", "snRow3"],
    "pageCali": ["grpPoints", "ptHead0", "ptHead1", "ptHead2", "ptHead3", "ptNote",
                 "grpCaliChan", "caliChanHint", "grpCaliType", "caliTypeLabel", "caliLiveLabel",
                 "grpCaliRanges", "caliStatusLabel"],
}


def number_labels(root_widget):
    names = {n: 100 + i for i, n in enumerate(LABEL_CTRLS[root_widget.attrs["name"]])}

    def walk(e):
        if e.tag == "widget" and e.attrs.get("name") in names:
            e.children.insert(0, ctrl(names.pop(e.attrs["name"])))
        for c in e.children:
            walk(c)
    walk(root_widget)
    assert not names, names


MENUS = [  # (menu name, ctrl, title, [(action name, ctrl, text, check mark: None/0/1, callback)])
    ("menuFile", 2, "File", [("actExit", 3, "Exit", None, "Exit_F")]),
    ("menuTool", 4, "Tool", [("actReadStart", 5, "Read PV (Start)", 0, "CFG_Rd_PV_F"),
                             ("actReadStop", 6, "Read PV (Stop)", 1, "CFG_Rd_PV_F")]),
    ("menuOption", 7, "Option", [("actCommu", 8, "Communication", None, "Com_Set_F")]),
    # "About" is the tool's own addition, numbered after the registry's items.
    ("menuHelp", 9, "Help", [("actContents", 10, "Contents", None, "Help_F"),
                             ("actAbout", 15, "About", None, "About_F")]),
    ("menuLanguage", 11, "Language", [("actEnglish", 12, "English", 1, "lang_F"),
                                      ("actTradChinese", 13, "Traditional Chinese", 0, "lang_F"),
                                      ("actSimpChinese", 14, "Simple Chinese", 0, "lang_F")]),
    # The snapshot page's menu, the tool's own, after the registry's menus and numbered apart.
    ("menuSnapshot", 20, "Snapshot", [("actSnapSave", 21, "Save snapshot...", None, "Snap_Save_F"),
                                      ("actSnapOpen", 22, "Compare and restore...", None, "Snap_Open_F"),
                                      ("actSnapTwo", 23, "Compare two snapshots...", None, "Snap_Two_F"),
                                      ("actSnapUndo", 24, "Undo last write", None, "Snap_Undo_F"),
                                      ("actSnapBatch", 25, "Provision batch...", None, "Snap_Batch_F")]),
]


def panel():
    tabs = W("QTabWidget", "tabCfg", [ctrl(2), cb("TAB_F"), P("currentIndex", "number", 0),
                                      acc("Configuration pages")],
             children=[parameters_page(), alarm_page(), test_page(), cali_page()])
    live = live_column()
    for root in tabs.children[-4:] + [live]:
        number_labels(root)
    central = W("QWidget", "central", layout=L("QHBoxLayout", "centralBox", [
        item(tabs), item(live)]))
    central.children[-1].children.insert(0, P("spacing", "number", 10))
    menubar = W("QMenuBar", "menubar", [])
    actions = []
    for mname, mc, title, acts in MENUS:
        m = W("QMenu", mname, [ctrl(mc), P("title", "string", title)])
        for aname, ac, text, mark, callback in acts:
            m.children.append(E("addaction", {"name": aname}))
            props = [ctrl(ac), P("text", "string", text), P("callback", "string", callback, dyn=True)]
            if mark is not None:  # the PV pair and the languages carry check marks
                props += [P("checkable", "bool", True), P("checked", "bool", bool(mark))]
            actions.append(E("action", {"name": aname}, props))
        menubar.children.append(m)
    for mname, *_ in MENUS:
        menubar.children.append(E("addaction", {"name": mname}))
    win = W("QMainWindow", "ZKL_CFG", [
        ctrl(1), cb("ZKL_CFG_F"), P("windowTitle", "string", "ZKL Configuration"),
        P("geometry", "rect", (0, 0, 1240, 760)), P("minimumSize", "size", (1100, 680)),
    ], children=[central, menubar] + actions)
    custom = E("customwidgets", children=[
        E("customwidget", children=[E("class", text=c), E("extends", text="QWidget"),
                                    E("header", text="platform/ui.h")])
        for c in ("ZTimer", "ZLed")])
    root = E("ui", {"version": "4.0"}, [E("class", text="ZKL_CFG"), win, custom])
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + root.render()


if __name__ == "__main__":
    sys.stdout.write(panel())
