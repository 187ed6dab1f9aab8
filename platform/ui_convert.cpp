// Small conversions between the application's types and Qt's.
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QColor>
#include <QLabel>

#include "platform/ui_private.h"

// Turns C strings, packed colour numbers and caption texts into Qt's forms and back. A null string
// reads as empty. Qt takes an ampersand in a caption as the mark of a shortcut letter, so literal
// text is escaped by doubling it, and the marks are undone or stripped when the plain text is
// wanted.
QString UiPathFromApp(const char* path) {
    QString p = QString::fromUtf8(path ? path : "");
    p.replace('\\', '/');
    return p;
}

QColor UiColor(int rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

int UiRgb(const QColor& c) {
    // The mask drops the alpha byte, so the result has the layout UiColor reads and is never
    // negative.
    return static_cast<int>(c.rgb() & 0xFFFFFF);
}

QString UiText(const char* s) {
    return QString::fromUtf8(s ? s : "");
}

void UiUpdateSwitchText(QCheckBox* box) {
    const QVariant on = box->property("onText"), off = box->property("offText");
    if (!on.isValid() && !off.isValid()) return;
    box->setText(UiMnemonicSafe(box->isChecked() ? on.toString() : off.toString()));
}

QString UiMnemonicSafe(const QString& text) {
    QString t = text;
    return t.replace('&', "&&");
}

QString UiFromMnemonicSafe(const QString& shown) {
    QString t = shown;
    return t.replace("&&", "&");
}

void UiUpdateIndicatorText(QWidget* w) {
    if (!w->property("indicator").toBool()) return;
    if (auto* label = qobject_cast<QLabel*>(w))
        w->setAccessibleDescription(label->text());
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        w->setAccessibleDescription(spin->text());
}

QLabel* UiLabelOf(QWidget* control) {
    return qobject_cast<QLabel*>(control->property(kPropLabel).value<QObject*>());
}

QString UiWithoutMnemonic(const QString& text) {
    QString t = text;
    // A doubled ampersand is a literal one, so it is parked as character 1 while the single marks
    // are removed: "&R&&D" becomes "R&D".
    t.replace("&&", QString(QChar(0x1)));
    t.remove('&');
    t.replace(QChar(0x1), "&");
    return t;
}

QString UiPlainText(const QString& labelText) {
    QString t = UiWithoutMnemonic(labelText).trimmed();
    if (t.endsWith(':') || t.endsWith(QChar(0xFF1A))) t.chop(1);
    return t.trimmed();
}
