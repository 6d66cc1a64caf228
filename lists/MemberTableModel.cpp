/*
 * Presents one list's members as a grid, keeping row ids in m_ids and cell values in a small page
 * cache. load fixes the selection and the row count, and either reads all ids or leaves them to
 * needIds, which extends m_ids on demand. A cell request runs from data through text and rowValues
 * to page, which reads the values by id. Edits are written to the database first and then mirrored
 * in the ids and cached pages, so row numbers, ids and pages must stay in step.
 */
#include "lists/MemberTableModel.h"

#include "core/Error.h"
#include "datastore/CaseFold.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "datastore/SuppressionList.h"
#include "lists/ColumnLabels.h"
#include "lists/ListCatalog.h"
#include "lists/MemberColumns.h"

#include <algorithm>

namespace corvane {
namespace {

const QStringList& headerTexts()
{
    static const QStringList texts = [] {
        QStringList list = {QStringLiteral("List"), QStringLiteral("Email Address"),
                            QStringLiteral("First Name"), QStringLiteral("Last Name")};
        list += MemberColumns::names().mid(MemberColumns::Data1);
        return list;
    }();
    return texts;
}

} // namespace

MemberTableModel::MemberTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    connect(&ChangeNotifier::instance(), &ChangeNotifier::suppressionsChanged, this,
            &MemberTableModel::refreshSuppressed);
    // Column names are announced with the catalogue.
    connect(&ChangeNotifier::instance(), &ChangeNotifier::listsChanged, this, [this] {
        // Just the ten data column headings, sections 4 to 13, depend on the labels, so no cell is
        // announced as changed.
        m_labels = m_list.isEmpty() ? QStringList() : ColumnLabels::of(m_list);
        emit headerDataChanged(Qt::Horizontal, MemberColumns::Data1, MemberColumns::Count - 1);
    });
}

void MemberTableModel::refreshSuppressed()
{
    // The whole set is read again, and views are told to ask afresh for the two roles that depend
    // on it; cell texts stay as they are.
    m_suppressed = m_list.isEmpty() ? QSet<QString>() : SuppressionList::foldedAddresses();
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(int(m_rows) - 1, MemberColumns::Count - 1),
                         {SuppressedRole, Qt::ToolTipRole});
}

bool MemberTableModel::isSuppressed(int row) const
{
    // The empty-set test comes first so that a grid without suppressions reads no page here. The
    // address must be trimmed and folded to the same kind of key as the set holds, or the lookup
    // misses.
    return !m_suppressed.isEmpty() && memberId(row) >= 0 &&
           m_suppressed.contains(
               CaseFold::key(ListText::trimSpaces(text(row, MemberColumns::EmailAdd))));
}

void MemberTableModel::load(const QString& list, const QString& search, MemberService::Order order)
{
    beginResetModel();
    m_list = list;
    m_search = search;
    m_order = order;
    forgetPages();
    m_ids.clear();
    m_lazy = false;
    m_rows = 0;
    m_suppressed = m_list.isEmpty() ? QSet<QString>() : SuppressionList::foldedAddresses();
    m_labels = m_list.isEmpty() ? QStringList() : ColumnLabels::of(m_list);
    if (!m_list.isEmpty()) {
        const long long members = ListCatalog::memberCount(m_list);
        // A big list in its own order is read along the table a chunk at a time, so its first
        // rows show at once; other selections are small or need every row to be ordered.
        if (m_order == MemberService::Order::Table && m_search.trimmed().isEmpty() &&
            MemberService::fillsTable(members)) {
            m_lazy = true;
            // The row count comes from the catalogue while m_ids is still empty, so m_ids may be
            // shorter than m_rows as long as m_lazy is set.
            m_rows = members;
        } else {
            m_ids = MemberService::memberIds(m_list, m_search, m_order);
            m_rows = static_cast<long long>(m_ids.size());
        }
    }
    endResetModel();
}

void MemberTableModel::needIds(long long row) const
{
    constexpr long long Chunk = 16384;
    // A request for row 20,000 with no ids known reads 20,001 of them; the next request past the
    // end reads a full chunk of 16,384. Row -1 reads 262,144 at a time until the list is
    // exhausted.
    while (m_lazy && (row < 0 || row >= static_cast<long long>(m_ids.size()))) {
        const long long after = m_ids.empty() ? 0 : m_ids.back();
        const long long wanted =
            row < 0 ? Chunk * 16 : std::max(Chunk, row + 1 - static_cast<long long>(m_ids.size()));
        const std::vector<long long> more = MemberService::memberIdsAfter(m_list, after, wanted);
        m_ids.insert(m_ids.end(), more.begin(), more.end());
        // Fewer ids than asked for means the list has ended. This is the only way out of the loop
        // for row -1; a list that ends exactly on a chunk takes one more, empty read.
        if (static_cast<long long>(more.size()) < wanted)
            m_lazy = false;
    }
}

void MemberTableModel::reload()
{
    // The arguments refer to the members themselves, so load must not clear m_list or m_search
    // before assigning them.
    load(m_list, m_search, m_order);
}

void MemberTableModel::clear()
{
    beginResetModel();
    m_list.clear();
    m_search.clear();
    m_ids.clear();
    m_lazy = false;
    m_rows = 0;
    forgetPages();
    endResetModel();
}

long long MemberTableModel::memberId(int row) const
{
    if (row < 0 || row >= m_rows)
        return -1;
    needIds(row);
    // Gives -1 as well when fewer ids could be read than were counted, or when the row holds a -1
    // placeholder.
    return size_t(row) < m_ids.size() ? m_ids[size_t(row)] : -1;
}

int MemberTableModel::addMember()
{
    // All existing ids are read before the insert; a later read along the table would return the
    // new member too and list it twice.
    needIds(-1);
    const long long id = MemberService::addMember(m_list);
    const int row = int(m_rows);
    beginInsertRows(QModelIndex(), row, row);
    // Brings m_ids to exactly m_rows entries, padding with -1 where needed, so the new id lands at
    // the index of its row.
    m_ids.resize(size_t(m_rows), -1);
    m_ids.push_back(id);
    ++m_rows;
    // The last page may be cached short. With 300 rows, page 1 holds 44 of them, and new row 300
    // needs slot 44, so the page must be read again.
    m_pages.remove(row / PageSize);
    m_pageAge.remove(row / PageSize);
    endInsertRows();
    return row;
}

bool MemberTableModel::removeMember(int row)
{
    // Besides checking the row, this makes sure m_ids reaches it, which the erase below relies on.
    const long long id = memberId(row);
    if (id < 0)
        return false;
    MemberService::deleteMember(id);
    beginRemoveRows(QModelIndex(), row, row);
    m_ids.erase(m_ids.begin() + row);
    --m_rows;
    // Every later row moves up by one, so cached pages would show values against the wrong rows.
    forgetPages();
    endRemoveRows();
    return true;
}

int MemberTableModel::rowOfMember(long long id) const
{
    if (id < 0)
        return -1;
    // Read along the table, the ids come in increasing order: more are read only while the
    // member can still be among them.
    while (m_lazy && (m_ids.empty() || m_ids.back() < id))
        needIds(static_cast<long long>(m_ids.size()));
    // A linear search, because ids are not in increasing order when the list is sorted by name or
    // domain.
    const auto found = std::find(m_ids.begin(), m_ids.end(), id);
    return found == m_ids.end() ? -1 : int(found - m_ids.begin());
}

QString MemberTableModel::text(int row, int column) const
{
    if (memberId(row) < 0 || column < 0 || column >= MemberColumns::Count)
        return QString();
    return rowValues(row).value(column);
}

int MemberTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows);
}

int MemberTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : MemberColumns::Count;
}

QVariant MemberTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == SuppressedRole)
        return isSuppressed(index.row());
    if (role == Qt::ToolTipRole) {
        return isSuppressed(index.row())
                   ? QVariant(QStringLiteral("Suppressed: no broadcast sends to this address."))
                   : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return text(index.row(), index.column());
}

bool MemberTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const long long id = memberId(index.row());
    if (role != Qt::EditRole || id < 0)
        return false;
    const QString textValue = value.toString();
    // An edit arrives from the grid's cell editor, where an exception cannot go: the refusal
    // is announced instead.
    try {
        MemberService::setField(id, index.column(), textValue);
    } catch (const Error& error) {
        emit editRefused(error.number(), error.description());
        return false;
    }
    // A cached page is patched in place, row 300 being slot 44 of page 1. A page not in the cache
    // needs nothing, as it will be read from the database.
    const auto cached = m_pages.find(index.row() / PageSize);
    if (cached != m_pages.end())
        (*cached)[size_t(index.row() % PageSize)][index.column()] = textValue;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags MemberTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant MemberTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        // Section 4 becomes label position 1 and section 13 position 10; the first four sections
        // keep their fixed texts.
        if (section >= MemberColumns::Data1 && section < MemberColumns::Count)
            return ColumnLabels::headerOf(m_labels, section - MemberColumns::Data1 + 1);
        return headerTexts().value(section);
    }
    return QVariant();
}

const QStringList& MemberTableModel::rowValues(int row) const
{
    // The reference points into the page cache and lasts until that page is dropped or the cache
    // changes, so copy the value before asking for another page.
    const Page& rows = page(row / PageSize);
    return rows[size_t(row % PageSize)];
}

const MemberTableModel::Page& MemberTableModel::page(int number) const
{
    const auto cached = m_pages.constFind(number);
    if (cached != m_pages.constEnd()) {
        // Moving the number to the front keeps m_pageAge ordered by last use, so the page dropped
        // below is the one unused for longest.
        m_pageAge.remove(number);
        m_pageAge.push_front(number);
        return *cached;
    }
    Statement read = Connections_DB::gConnection().prepare(
        QStringLiteral("SELECT %1 FROM Emails WHERE rowid=?")
            .arg(MemberColumns::names().join(QLatin1Char(','))));
    const size_t first = size_t(number) * PageSize;
    // Page 2 covers rows 512 to 767, cut off at m_rows. text checks the row first, so m_rows is at
    // least 1 and the argument cannot become -1, which would read every id.
    needIds(std::min<long long>(m_rows, static_cast<long long>(first + PageSize)) - 1);
    const size_t last = std::min(size_t(m_rows), first + PageSize);
    Page rows;
    rows.reserve(last - first);
    for (size_t i = first; i < last; ++i) {
        // A row whose id is unknown or whose member is gone still gets a line of empty texts, so
        // that slots keep matching row numbers.
        QStringList values(MemberColumns::Count, QString());
        if (i < m_ids.size() && m_ids[i] >= 0) {
            read.bindInt(1, m_ids[i]);
            if (read.step()) {
                for (int c = 0; c < MemberColumns::Count; ++c)
                    values[c] = read.text(c);
            }
            read.reset();
        }
        rows.push_back(std::move(values));
    }
    // Room is made before the insert, so at most 64 pages, or 16,384 rows, are held.
    while (int(m_pageAge.size()) >= PagesKept) {
        m_pages.remove(m_pageAge.back());
        m_pageAge.pop_back();
    }
    m_pageAge.push_front(number);
    return *m_pages.insert(number, rows);
}

void MemberTableModel::forgetPages() const
{
    // Both are cleared together: the eviction in page counts m_pageAge and removes from m_pages by
    // its numbers.
    m_pages.clear();
    m_pageAge.clear();
}

} // namespace corvane
