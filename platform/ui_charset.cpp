// Character sets of panels. Texts are Unicode throughout; a Chinese character set chooses the
// font whose glyph forms readers of that script expect (Traditional forms for Big5,
// Simplified for GB2312), with a font covering both as the fallback.
#include <QFont>
#include <QMenu>
#include <QStringList>
#include <QWidget>

#include "platform/ui_private.h"

namespace {

constexpr char kPropBaseFont[] = "zklBaseFont";  // the panel's font under the default set

QStringList Families(int charset) {
    switch (charset) {
        case VAL_BIG5_CHARSET:
            return {"Noto Sans CJK TC", "WenQuanYi Micro Hei"};
        case VAL_GB2312_CHARSET:
            return {"Noto Sans CJK SC", "WenQuanYi Micro Hei"};
        default:
            return {};
    }
}

}  // namespace

void UiApplyCharsetFont(QWidget* root, int charset) {
    if (!root) return;
    if (!root->property(kPropBaseFont).isValid())
        root->setProperty(kPropBaseFont, QVariant::fromValue(root->font()));
    QFont font = root->property(kPropBaseFont).value<QFont>();
    const QStringList families = Families(charset);
    if (!families.isEmpty()) font.setFamilies(families);
    root->setFont(font);
    for (QMenu* menu : root->findChildren<QMenu*>()) menu->setFont(font);
}
