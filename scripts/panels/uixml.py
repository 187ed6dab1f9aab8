# Tiny builder for Designer .ui XML.
from xml.sax.saxutils import escape


class E:
    def __init__(self, tag, attrs=None, children=None, text=None):
        self.tag, self.attrs, self.children, self.text = tag, attrs or {}, children or [], text

    def render(self, ind=0):
        pad = "  " * ind
        a = "".join(f' {k}="{escape(str(v), {chr(34): "&quot;"})}"' for k, v in self.attrs.items())
        if self.text is not None:
            return f"{pad}<{self.tag}{a}>{escape(self.text)}</{self.tag}>\n"
        if not self.children:
            return f"{pad}<{self.tag}{a}/>\n"
        s = f"{pad}<{self.tag}{a}>\n"
        for c in self.children:
            s += c.render(ind + 1)
        return s + f"{pad}</{self.tag}>\n"


def P(name, kind, value, dyn=False):
    attrs = {"name": name}
    if dyn:
        attrs["stdset"] = "0"
    if kind == "bool":
        v = E("bool", text="true" if value else "false")
    elif kind in ("number", "double", "string", "enum", "set", "cstring"):
        if kind == "double":
            value = repr(float(value))
        v = E(kind, text=str(value))
    elif kind == "size":
        v = E("size", children=[E("width", text=str(value[0])), E("height", text=str(value[1]))])
    elif kind == "rect":
        v = E("rect", children=[E(t, text=str(x)) for t, x in zip(("x", "y", "width", "height"), value)])
    elif kind == "font":
        ch = []
        if "size" in value:
            ch.append(E("pointsize", text=str(value["size"])))
        if "bold" in value:
            ch.append(E("bold", text="true" if value["bold"] else "false"))
        v = E("font", children=ch)
    elif kind == "brush":
        r, g, b = (value >> 16) & 255, (value >> 8) & 255, value & 255
        v = E("brush", {"brushstyle": "SolidPattern"}, [E("color", {"alpha": "255"}, [
            E("red", text=str(r)), E("green", text=str(g)), E("blue", text=str(b))])])
    else:
        raise ValueError(kind)
    return E("property", attrs, [v])


def ctrl(n):
    return P("ctrl", "number", n, dyn=True)


def cb(name):
    return P("callback", "string", name, dyn=True)


def W(cls, name, props=(), children=(), layout=None):
    ch = list(props)
    ch += list(children)
    if layout is not None:
        ch.append(layout)
    return E("widget", {"class": cls, "name": name}, ch)


def L(cls, name, items, props=()):
    return E("layout", {"class": cls, "name": name}, list(props) + list(items))


def item(child, row=None, column=None, rowspan=None, colspan=None):
    a = {}
    if row is not None:
        a["row"] = row
        a["column"] = column
    if rowspan is not None:
        a["rowspan"] = rowspan
        a["colspan"] = colspan
    return E("item", a, [child])


def spacer(name, vertical=True):
    return E("spacer", {"name": name}, [
        P("orientation", "enum", "Qt::Vertical" if vertical else "Qt::Horizontal"),
        P("sizeHint", "size", (20, 20) if not vertical else (20, 40)),
    ])
