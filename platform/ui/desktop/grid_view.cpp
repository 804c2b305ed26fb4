#include "platform/ui/desktop/grid_view.h"

#include "platform/ui/desktop/list_field.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"
#include "platform/ui/typed_text.h"

#include <QAction>
#include <QBrush>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>
#include <optional>
#include <set>

namespace ui::desktop {

using automation::Variant;

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Beside the text of a drop-down cell, the entry it shows, by its place in the column's value
// list: two entries may bear the same text, and the one picked is the one meant.
constexpr int EntryRole = Qt::UserRole;
// Beside what a drop-down cell says of a text it did not take, that text, for the clerk to
// correct.
constexpr int RefusedRole = Qt::UserRole + 1;

// The editor of a drop-down column: the texts of its value list, typed into as any list of a
// form is. The cell gets the text typed, which the grid reads as lists read it, or the entry
// picked with its text. A cell that refused a text opens holding it, as a field keeps the text it
// refused: what is typed replaces it, and leaving it so leaves it refused.
class ListDelegate final : public QStyledItemDelegate {
public:
    ListDelegate(QObject* parent, std::vector<QString> texts) : QStyledItemDelegate(parent), texts_(std::move(texts)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new ListField(parent);
        for (const auto& text : texts_) box->addItem(text);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<ListField*>(editor);
        if (!box->typed().isEmpty()) return;
        if (const QVariant refused = index.data(RefusedRole); refused.isValid()) return box->holdTyped(refused.toString());
        const QVariant entry = index.data(EntryRole);
        box->setCurrentIndex(entry.isValid() ? entry.toInt() : -1);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* box = static_cast<ListField*>(editor);
        // In one change, so that the grid reads the text with its entry.
        const bool picked = box->typed().isEmpty() && box->currentIndex() >= 0;
        model->setItemData(index, {{Qt::EditRole, picked ? box->currentText() : box->typed()},
                                   {EntryRole, picked ? QVariant(box->currentIndex()) : QVariant()}});
    }

private:
    std::vector<QString> texts_;
};

class GridView final : public ControlView {
public:
    GridView(FormWindow& window, Grid& grid, QWidget* parent)
        : ControlView(window, grid, new QTableWidget(parent)), table_(static_cast<QTableWidget*>(widget())) {
        // A click picks a cell; a row is chosen whole by its header.
        table_->setSelectionBehavior(QAbstractItemView::SelectItems);
        table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
        table_->horizontalHeader()->setStretchLastSection(true);
        table_->setMinimumSize(640, 280);

        table_->installEventFilter(&deleteKey_);
        auto* remove = new QAction(QString::fromUtf8("Eliminar las filas elegidas"), table_);
        QObject::connect(remove, &QAction::triggered, table_, [this] { deleteRows(chosenRows(true)); });
        table_->addAction(remove);
        table_->setContextMenuPolicy(Qt::ActionsContextMenu);

        QObject::connect(table_, &QTableWidget::itemChanged, table_, [this](QTableWidgetItem* item) { edited(*item); });
        followEditors(table_->itemDelegate());
        QObject::connect(table_, &QTableWidget::currentCellChanged, table_, [this](int row, int, int previous, int) {
            if (row == previous) return;
            act([row](Control& control) {
                auto& grid = static_cast<Grid&>(control);
                if (row >= 0 && row < grid.rowCount()) grid.selectRow(row);
            });
        });
    }

protected:
    void pullValue(Control& control) override {
        auto& grid = static_cast<Grid&>(control);
        // A cell being edited keeps what the person is typing.
        if (editing()) return;
        if (!sameColumns(grid)) setColumns(grid);
        const int rows = grid.rowCount() + (grid.allowAddNew() ? 1 : 0);
        if (table_->rowCount() != rows) table_->setRowCount(rows);
        for (int row = 0; row < rows; ++row) {
            const bool newRow = row == grid.rowCount();
            auto* header = table_->verticalHeaderItem(row);
            const QString number = newRow ? QStringLiteral("*") : QString::number(row + 1);
            if (!header) table_->setVerticalHeaderItem(row, new QTableWidgetItem(number));
            else if (header->text() != number) header->setText(number);
            for (int column = 0; column < grid.columnCount(); ++column) {
                auto* item = table_->item(row, column);
                if (!item) table_->setItem(row, column, item = new QTableWidgetItem);
                if (newRow) {
                    if (!item->text().isEmpty()) item->setText({});
                } else {
                    pullCell(grid, row, column, *item);
                }
                Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
                if (newRow ? grid.takesOnNewRow(column) : grid.column(column).editable) flags |= Qt::ItemIsEditable;
                if (item->flags() != flags) item->setFlags(flags);
                // Quantities line up by their units, as figures do.
                const Qt::Alignment alignment =
                    (grid.column(column).quantity ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                if (item->textAlignment() != int(alignment)) item->setTextAlignment(alignment);
            }
        }
        // The row the code selects becomes the current one; the person's own move (into the new
        // row, say) stands until the code selects another.
        if (grid.selectedRow() != pulledSelection_) {
            pulledSelection_ = grid.selectedRow();
            if (pulledSelection_ >= 0 && table_->currentRow() != pulledSelection_)
                table_->setCurrentCell(pulledSelection_, std::max(0, table_->currentColumn()));
        }
        if (!sized_) {
            table_->resizeColumnsToContents();
            sized_ = true;
        }
    }

private:
    // A cell as the grid holds it: a drop-down cell's text with its entry; a text the cell did not
    // take, in the colour of a refusal, as the lists of the form's fields say what they refuse.
    static void pullCell(const Grid& grid, int row, int column, QTableWidgetItem& item) {
        const GridColumn& col = grid.columns()[column];
        const std::string refusal = grid.refusal(row, column);
        const QString text = qt(grid.shownText(row, column));
        QVariant entry, refused;
        if (!col.valueList.empty()) {
            if (!refusal.empty()) refused = qt(grid.cellText(row, column));
            else if (const int place = col.placeOf(grid.cell(row, column)); place >= 0) entry = place;
        }
        if (item.text() != text) item.setText(text);
        if (item.data(EntryRole) != entry) item.setData(EntryRole, entry);
        if (item.data(RefusedRole) != refused) item.setData(RefusedRole, refused);
        const QVariant colour = refusal.empty() ? QVariant() : QVariant(QBrush(refusedTextColor()));
        if (item.data(Qt::ForegroundRole) != colour) item.setData(Qt::ForegroundRole, colour);
        if (item.toolTip() != qt(refusal)) item.setToolTip(qt(refusal));
    }

    // The Delete key on the table (not in a cell's editor) clears the cell the clerk is on; only
    // rows chosen whole go, once the clerk says so.
    struct DeleteKey final : QObject {
        explicit DeleteKey(GridView& view) : view(view) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete) return false;
            if (const auto rows = view.chosenRows(false); !rows.empty()) view.deleteRows(rows);
            else view.clearCurrentCell();
            return true;
        }
        GridView& view;
    };

    // What the person typed in a cell reaches the form while the cell's editor is still open, and
    // the table is brought up to date only once it has closed (the form may have refused the row).
    void followEditors(QAbstractItemDelegate* delegate) {
        QObject::connect(delegate, &QAbstractItemDelegate::closeEditor, table_, [this] { act([](Control&) {}); });
    }

    // A cell's editor is open: it is the focused widget, inside the table's viewport.
    bool editing() const {
        const QWidget* focused = QApplication::focusWidget();
        return focused && table_->viewport()->isAncestorOf(focused);
    }

    bool sameColumns(Grid& grid) const {
        if (table_->columnCount() != grid.columnCount()) return false;
        for (int column = 0; column < grid.columnCount(); ++column) {
            auto* header = table_->horizontalHeaderItem(column);
            if (!header || header->text() != qt(grid.column(column).caption)) return false;
        }
        return true;
    }

    void setColumns(Grid& grid) {
        table_->setColumnCount(grid.columnCount());
        for (int column = 0; column < grid.columnCount(); ++column) {
            const GridColumn& col = grid.column(column);
            table_->setHorizontalHeaderItem(column, new QTableWidgetItem(qt(col.caption)));
            if (col.valueList.empty()) continue;
            std::vector<QString> texts;
            for (const auto& entry : col.valueList) texts.push_back(qt(entry.second));
            auto* delegate = new ListDelegate(table_, std::move(texts));
            table_->setItemDelegateForColumn(column, delegate);
            followEditors(delegate);
        }
        sized_ = false;
    }

    // The place of the entry picked from a drop-down cell's list, when the cell shows it still.
    static std::optional<int> pickedPlace(const GridColumn& column, const QString& text, const QVariant& entry) {
        if (!entry.isValid()) return std::nullopt;
        const int picked = entry.toInt();
        if (!column.entryValue(picked) || qt(column.valueList[picked].second) != text) return std::nullopt;
        return picked;
    }

    // The value a new row's cell takes from the text the person left in it.
    static Variant valueOf(const GridColumn& column, const QString& text, const QVariant& entry) {
        if (auto picked = pickedPlace(column, text, entry)) return *column.entryValue(*picked);
        if (const int typed = entryTyped(column.texts(), text.toStdString()); typed >= 0) return column.valueList[typed].first;
        return Variant(text.toStdString());
    }

    void edited(const QTableWidgetItem& item) {
        if (pulling()) return;
        const int row = item.row(), column = item.column();
        const QString text = item.text();
        const QVariant entry = item.data(EntryRole);
        act([row, column, text, entry](Control& control) {
            auto& grid = static_cast<Grid&>(control);
            if (column < 0 || column >= grid.columnCount()) return;
            if (row < grid.rowCount()) {
                if (auto picked = pickedPlace(grid.column(column), text, entry)) return grid.pick(row, column, *picked);
                // A text the cell cannot take is refused as the clerk leaves the cell; it stays
                // in the cell to be corrected.
                grid.type(row, column, text.toStdString());
                if (const std::string refusal = grid.refusal(row, column); !refusal.empty())
                    inform(refusal, grid.form().caption());
                return;
            }
            const Variant value = valueOf(grid.column(column), text, entry);
            if (grid.allowAddNew() && grid.takesOnNewRow(column) && !text.isEmpty()) {
                std::vector<Variant> values(grid.columnCount());
                values[column] = value;
                grid.appendRow(std::move(values));
            }
        });
    }

    // The rows chosen whole by their headers, last first; with `orCurrent`, when none is, the
    // row of the current cell.
    std::set<int, std::greater<>> chosenRows(bool orCurrent) const {
        std::set<int, std::greater<>> rows;
        for (const auto& index : table_->selectionModel()->selectedRows()) rows.insert(index.row());
        if (rows.empty() && orCurrent && table_->currentRow() >= 0) rows.insert(table_->currentRow());
        return rows;
    }

    void deleteRows(const std::set<int, std::greater<>>& rows) {
        act([rows](Control& control) {
            auto& grid = static_cast<Grid&>(control);
            std::vector<int> held;
            for (int row : rows)
                if (row < grid.rowCount()) held.push_back(row);
            if (!grid.allowDelete() || held.empty()) return;
            std::string named;
            for (std::size_t i = held.size(); i-- > 0;)
                named += (named.empty() ? "" : i == 0 ? " y " : ", ") + std::to_string(held[i] + 1);
            const std::string question =
                held.size() == 1 ? "¿Eliminar la fila " + named + "?" : "¿Eliminar las filas " + named + "?";
            if (!askYesNo(question, grid.form().caption())) return;
            for (int row : held) grid.deleteRow(row);
        });
    }

    // Delete on a cell empties it for the clerk to type anew, as if its text were all erased;
    // leaving it so is refused where the column needs a value.
    void clearCurrentCell() {
        QTableWidgetItem* item = table_->currentItem();
        if (!item || !(item->flags() & Qt::ItemIsEditable)) return;
        table_->editItem(item);
        if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            editor && table_->viewport()->isAncestorOf(editor))
            editor->clear();
    }

    QTableWidget* table_;
    DeleteKey deleteKey_{*this};
    bool sized_ = false;
    int pulledSelection_ = -1;
};

}  // namespace

std::unique_ptr<ControlView> makeGridView(FormWindow& window, Grid& grid, QWidget* parent) {
    return std::make_unique<GridView>(window, grid, parent);
}

}  // namespace ui::desktop
