// Table cells, addressed (column, row) from 1 as the modules do; Qt counts (row, column) from 0.
#include <QSignalBlocker>
#include <QTableWidget>
#include <cmath>

#include "platform/ui.h"
#include "platform/ui_private.h"

namespace {

// The cell's item, created empty when the file defined none. Null with *status on failure.
QTableWidgetItem* Cell(int panel, int control, Point cell, int* status) {
    // On failure UiFindControl has already put UIE_BAD_HANDLE or UIE_BAD_CONTROL in *status, so
    // the null is passed on with that code intact.
    QWidget* w = UiFindControl(panel, control, status);
    if (!w) return nullptr;
    auto* table = qobject_cast<QTableWidget*>(w);
    if (!table) {
        *status = UIE_TYPE_MISMATCH;
        return nullptr;
    }
    // The y part is the row and the x part the column. Cell (3, 1) becomes row 0, column 2; a 0 in
    // either part becomes -1 and is refused below with UIE_INDEX_RANGE.
    const int row = cell.y - 1, column = cell.x - 1;
    if (row < 0 || row >= table->rowCount() || column < 0 || column >= table->columnCount()) {
        *status = UIE_INDEX_RANGE;
        return nullptr;
    }
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        // Qt reports setItem as a cell change. Blocking the table keeps a mere lookup, even one
        // made by a getter, from looking like an edit. The table owns the item from setItem on.
        const QSignalBlocker quiet(table);
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    return item;
}

// Stores the variant with its own type, so an int or double stays a number and text stays text;
// GetCellNumber reads the two differently. Cell() has dropped its blocker by the time it returns,
// so the write needs one of its own.
int SetCell(int panel, int control, Point cell, const QVariant& v) {
    int status = 0;
    QTableWidgetItem* item = Cell(panel, control, cell, &status);
    if (!item) return status;
    const QSignalBlocker quiet(item->tableWidget());
    item->setData(Qt::DisplayRole, v);
    return 0;
}

// Numeric reading of a cell; an empty cell reads 0, text that is no number does not read.
int GetCellNumber(int panel, int control, Point cell, double* value) {
    int status = 0;
    QTableWidgetItem* item = Cell(panel, control, cell, &status);
    if (!item) return status;
    const QVariant v = item->data(Qt::DisplayRole);
    // Covers a cell created just now by Cell(), which has no data, as well as one that holds an
    // empty text.
    if (!v.isValid() || v.toString().isEmpty()) {
        *value = 0;
        return 0;
    }
    bool ok = false;
    // Text is trimmed and then parsed with a decimal point whatever the locale: " 12.5 " reads
    // 12.5, while "abc" or a text of blanks gives UIE_TYPE_MISMATCH. Stored numbers convert
    // directly.
    const double d =
        v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok) return UIE_TYPE_MISMATCH;
    *value = d;
    return 0;
}

}  // namespace

// Row and column count from 0 here, unlike in the cell functions. A cell without an item is left
// alone. The signals are blocked because setting any role of an item, even an accessibility one,
// is reported as a change.
void UiNameTableCell(QTableWidget* table, int row, int column) {
    QTableWidgetItem* item = table->item(row, column);
    if (!item) return;
    const QSignalBlocker quiet(table);
    const QTableWidgetItem* head = table->horizontalHeaderItem(column);
    // A column without a heading text is named by its number from 1. The third row under the
    // heading "Range" becomes "Range, row 3"; in a table of one row it is just "Range".
    QString name = head && !head->text().isEmpty() ? head->text() : QString::number(column + 1);
    if (table->rowCount() > 1) name += QString(", row %1").arg(row + 1);
    item->setData(Qt::AccessibleTextRole, name);
    const QVariant mark = table->property("markColour");
    if (!mark.isValid()) return;
    // A cell with no background set still returns a colour from its empty brush, so the style is
    // tested first; otherwise such a cell could pass for a marked one.
    const bool marked = item->background().style() != Qt::NoBrush &&
                        UiRgb(item->background().color()) == mark.toInt();
    item->setData(Qt::AccessibleDescriptionRole, marked ? "marked" : "not marked");
}

int SetTableCellVal(int panel, int control, Point cell, int value) {
    return SetCell(panel, control, cell, value);
}

int SetTableCellVal(int panel, int control, Point cell, double value) {
    return SetCell(panel, control, cell, value);
}

int SetTableCellVal(int panel, int control, Point cell, const char* value) {
    return SetCell(panel, control, cell, UiText(value));
}

// Rounds to the nearest integer, halves away from zero: 2.5 reads 3 and -2.5 reads -3. On failure
// *value keeps what it held.
int GetTableCellVal(int panel, int control, Point cell, int* value) {
    double d = 0;
    const int status = GetCellNumber(panel, control, cell, &d);
    if (status >= 0 && value) *value = static_cast<int>(std::lround(d));
    return status;
}

int GetTableCellVal(int panel, int control, Point cell, double* value) {
    double d = 0;
    const int status = GetCellNumber(panel, control, cell, &d);
    if (status >= 0 && value) *value = d;
    return status;
}

int GetTableCellVal(int panel, int control, Point cell, float* value) {
    double d = 0;
    const int status = GetCellNumber(panel, control, cell, &d);
    if (status >= 0 && value) *value = static_cast<float>(d);
    return status;
}

// Unlike the numeric overloads this accepts any content: a stored number comes back as its text
// and an empty cell as an empty string.
int GetTableCellVal(int panel, int control, Point cell, std::string* value) {
    int status = 0;
    QTableWidgetItem* item = Cell(panel, control, cell, &status);
    if (!item) return status;
    if (value) *value = item->text().toStdString();
    return 0;
}

int SetTableCellAttribute(int panel, int control, Point cell, int attribute, int value) {
    int status = 0;
    QTableWidgetItem* item = Cell(panel, control, cell, &status);
    if (!item) return status;
    const QSignalBlocker quiet(item->tableWidget());
    switch (attribute) {
        case ATTR_TEXT_BGCOLOR:
            item->setBackground(UiColor(value));
            // The "marked" description is derived from the background, so it must be refreshed
            // after the new colour is in place. The item's own row and column are already 0-based,
            // as UiNameTableCell expects.
            UiNameTableCell(item->tableWidget(), item->row(), item->column());
            return 0;
        case ATTR_TEXT_COLOR:
            item->setForeground(UiColor(value));
            return 0;
        default:
            return UIE_BAD_ATTRIBUTE;
    }
}

int GetTableCellAttribute(int panel, int control, Point cell, int attribute, int* value) {
    int status = 0;
    QTableWidgetItem* item = Cell(panel, control, cell, &status);
    if (!item) return status;
    // A cell whose colour was not set is drawn in the table's palette colours, so those are
    // reported in place of the empty brush's colour.
    const QPalette& pal = item->tableWidget()->palette();
    int v = 0;
    switch (attribute) {
        case ATTR_TEXT_BGCOLOR:
            v = UiRgb(item->background().style() == Qt::NoBrush ? pal.color(QPalette::Base)
                                                                : item->background().color());
            break;
        case ATTR_TEXT_COLOR:
            v = UiRgb(item->foreground().style() == Qt::NoBrush ? pal.color(QPalette::Text)
                                                                : item->foreground().color());
            break;
        default:
            return UIE_BAD_ATTRIBUTE;
    }
    if (value) *value = v;
    return 0;
}

int GetTableCurrentRow(int panel, int control, int* row) {
    int status = 0;
    auto* table = qobject_cast<QTableWidget*>(UiFindControl(panel, control, &status));
    // The cast gives null both for a failed lookup and for a control of another kind; a negative
    // status tells the first from the second. With no current cell Qt returns -1, so the caller
    // gets row 0.
    if (!table) return status < 0 ? status : UIE_TYPE_MISMATCH;
    *row = table->currentRow() + 1;
    return 0;
}
