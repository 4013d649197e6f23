/*
 * A read-only table model that copies the chosen fields of every recordset row into rows_ on each
 * reset. It keeps that copy and an attached view in step through the recordset's reset,
 * currentChanged and dataChanged signals. fields_ holds each column's field first and hidden
 * fields after, so a column's index is also its index in every row vector. findFigureColumns sets
 * the alignment of columns that have none after each reload or row change. syncing_ stops a change
 * between the view's selection and the record number from echoing back.
 */
#include "recordsetmodel.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLocale>

namespace widgets {

namespace {

// Only these types count as numbers without parsing; any other type, strings included, is judged
// by its shown text.
bool isNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace

// A null recordset leaves the model empty and unconnected.
RecordsetModel::RecordsetModel(db::Recordset* recordset, QObject* parent)
    : QAbstractTableModel(parent), rs_(recordset)
{
    if (!rs_) return;
    connect(rs_, &db::Recordset::reset, this, &RecordsetModel::reload);
    connect(rs_, &db::Recordset::currentChanged, this, &RecordsetModel::onCurrentChanged);
    connect(rs_, &db::Recordset::dataChanged, this, &RecordsetModel::onDataChanged);
    reload();
}

void RecordsetModel::addColumn(const QString& field, const QString& heading, Qt::Alignment alignment,
                               Format format)
{
    beginResetModel();
    columns_.insert(columns_.end(), Column{field, heading, alignment, std::move(format)});
    // Inserting at columns_.size() - 1 puts the field after the earlier columns' fields but before
    // any hidden ones, so fields_ stays aligned with columns_.
    fields_.insert(qsizetype(columns_.size()) - 1, field);
    endResetModel();
    // reload then rereads every row, so each row vector gains the new field.
    reload();
}

void RecordsetModel::addHiddenField(const QString& field)
{
    // Appending after the columns' fields leaves every column's index unchanged.
    fields_ << field;
    reload();
}

std::vector<QVariant> RecordsetModel::readCurrent() const
{
    std::vector<QVariant> row;
    row.reserve(size_t(fields_.size()));
    for (const QString& f : fields_)
        row.push_back(rs_->hasField(f) ? rs_->value(f) : QVariant());
    return row;
}

void RecordsetModel::reload()
{
    beginResetModel();
    rows_.clear();
    try {
        if (rs_ && rs_->isOpen()) {
            // A clone keeps the filter and sort and has its own cursor: reading every row
            // this way never moves the record the rest of the program stands on.
            auto reader = rs_->clone();
            for (reader->first(); !reader->eof(); reader->next()) {
                std::vector<QVariant> row;
                row.reserve(size_t(fields_.size()));
                for (const QString& f : fields_)
                    row.push_back(reader->hasField(f) ? reader->value(f) : QVariant());
                rows_.push_back(std::move(row));
            }
        }
    } catch (const std::exception&) {
        rows_.clear(); // an unreadable recordset shows as empty
    }
    // Figures are decided before endResetModel, so views that ask for alignment after the reset
    // get the new values.
    findFigureColumns();
    endResetModel();
    // Done after the reset, which clears the view's current index, to put the selection back on
    // the current record.
    showCurrentInView();
}

QString RecordsetModel::shownText(size_t row, size_t column) const
{
    const Column& c = columns_[column];
    const QVariant& v = rows_[row][column];
    // A format receives the raw value, nulls included; without one, a null shows as empty text.
    if (c.format) return c.format(*this, int(row), v);
    return db::Recordset::isNullValue(v) ? QString() : v.toString();
}

void RecordsetModel::findFigureColumns()
{
    for (size_t c = 0; c < columns_.size(); ++c) {
        Column& column = columns_[c];
        // Columns with their own alignment are skipped and keep their figures flag.
        if (column.alignment.toInt() != 0) continue;
        bool any = false, all = true;
        for (size_t r = 0; r < rows_.size() && all; ++r) {
            const QVariant& v = rows_[r][c];
            const QString text = shownText(r, c).trimmed();
            if (text.isEmpty()) continue; // an empty cell says nothing
            any = true;
            // A typed number counts only when no format rewrites it. Otherwise the shown text must
            // parse in the C locale: "62.50" does, "62.5%" does not, and the first failure ends
            // the scan.
            bool number = !column.format && isNumberType(v);
            if (!number) QLocale::c().toDouble(text, &number);
            all = number;
        }
        // A column whose cells are all empty has any false and stands left.
        column.figures = any && all;
    }
}

void RecordsetModel::onCurrentChanged()
{
    if (!rs_) return;
    // Deleting or appending a row changes the count without a reset.
    if (rs_->isOpen() && rs_->state() != db::Recordset::State::Insert &&
        rs_->recordCount() != int(rows_.size()))
        reload();
    else
        showCurrentInView();
    // recNo is 1-based, so record 1 is row 0.
    emit currentRowChanged(rs_->isOpen() ? rs_->recNo() - 1 : -1);
}

void RecordsetModel::onDataChanged()
{
    if (!rs_ || !rs_->isOpen()) return;
    const int row = rs_->recNo() - 1;
    // A record number outside the copied rows is ignored.
    if (row < 0 || row >= int(rows_.size())) return;
    try {
        rows_[size_t(row)] = readCurrent();
    } catch (const std::exception&) {
        // A failed read keeps the old copy and sends no signals.
        return;
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    // A changed value may turn a column of figures into one of text, or back.
    std::vector<bool> before;
    for (const Column& c : columns_)
        before.push_back(c.figures);
    findFigureColumns();
    // Only columns whose figures flag flipped get an alignment change, across all their rows.
    for (size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].figures != before[c])
            emit dataChanged(index(0, int(c)), index(rowCount() - 1, int(c)), {Qt::TextAlignmentRole});
}

QVariant RecordsetModel::value(int row, const QString& field) const
{
    if (row < 0 || row >= int(rows_.size())) return {};
    for (qsizetype i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0) return rows_[size_t(row)][size_t(i)];
    return {};
}

void RecordsetModel::attachView(QAbstractItemView* view)
{
    view_ = view;
    if (!view_) return;
    view_->setModel(this);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // syncing_ is set while showCurrentInView moves the selection, so that move does
                // not set the record number back.
                if (syncing_ || !rs_ || !rs_->isOpen() || !current.isValid()) return;
                if (rs_->recNo() == current.row() + 1) return;
                syncing_ = true;
                try {
                    rs_->setRecNo(current.row() + 1);
                } catch (const std::exception&) {
                    // The record stays where it was; the view follows it again below.
                }
                syncing_ = false;
                // Moves the view back to the record when setRecNo failed or left it elsewhere.
                showCurrentInView();
            });
    showCurrentInView();
}

void RecordsetModel::showCurrentInView()
{
    if (!view_ || syncing_ || !view_->selectionModel()) return;
    const int row = rs_ && rs_->isOpen() ? rs_->recNo() - 1 : -1;
    if (row < 0 || row >= int(rows_.size())) return;
    // Skips reselecting and scrolling when the view is already on the row.
    if (view_->currentIndex().row() == row) return;
    syncing_ = true;
    // Keeps the view's current column, or uses column 0 when it has none.
    const int column = view_->currentIndex().isValid() ? view_->currentIndex().column() : 0;
    view_->selectionModel()->setCurrentIndex(index(row, column),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(index(row, column));
    syncing_ = false;
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()) || index.column() >= int(columns_.size()))
        return {};
    const Column& c = columns_[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return shownText(size_t(index.row()), size_t(index.column()));
    case Qt::TextAlignmentRole:
        if (c.alignment.toInt() != 0) return int(c.alignment);
        // Figures stand right and text left, both centred vertically; a column's own alignment is
        // returned as given.
        return int((c.figures ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < int(columns_.size())) {
        if (role == Qt::DisplayRole) return columns_[size_t(section)].heading;
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const
{
    // Cells are enabled and selectable but never editable.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace widgets
