/*
 * Serves one list's members to a view row by row while holding only some of them in memory. load
 * counts the rows; after that a request goes from data or memberId through entry to page, which
 * answers from its cache or has readPage query the database. Rows fall into two runs, members
 * without an address and then those with one, and m_withoutAddress is the border that paging and
 * searching both count from. The counts stay as load found them until the next load, so reads
 * allow for members that have come or gone since.
 */
#include "messages/MemberAddressModel.h"

#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"

#include <algorithm>

namespace corvane {
namespace {

Statement prepare(const QString& sql)
{
    return Connections_DB::gConnection().prepare(sql);
}

long long countOf(const QString& sql, const QString& list)
{
    Statement count = prepare(sql);
    count.bindText(1, list);
    return count.step() ? count.integer(0) : 0;
}

} // namespace

MemberAddressModel::MemberAddressModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void MemberAddressModel::load(const QString& list)
{
    // Everything is swapped between the begin and end of the reset, so the view drops its old rows
    // before it asks by the new count. m_keys has to go too, as its positions hold for one list
    // only.
    beginResetModel();
    m_list = list;
    m_pages.clear();
    m_pageAge.clear();
    m_keys.clear();
    m_rows = 0;
    m_withoutAddress = 0;
    if (!m_list.isEmpty()) {
        Connections_DB::OpenDatabase();
        m_rows = countOf(QStringLiteral("SELECT count(*) FROM Emails WHERE List_ID=?"), m_list);
        m_withoutAddress = countOf(
            QStringLiteral("SELECT count(*) FROM Emails WHERE List_ID=? AND EmailAdd IS NULL"),
            m_list);
    }
    endResetModel();
}

// Finds the best match first, then works out its row by counting the members that sort before it.
// With 300 members without an address and 40 addressed ones ahead of the match, the row is 340.
// The comparison in the second query must agree with the order readWithAddress reads in, or the
// row would show another member.
int MemberAddressModel::rowOfFirstMatch(const QString& text) const
{
    if (text.isEmpty() || m_list.isEmpty())
        return -1;
    // Addresses that begin with the text come before those that only hold it.
    Statement find = prepare(QStringLiteral(
        "SELECT rowid, EmailAdd FROM Emails WHERE List_ID=?1 AND EmailAdd IS NOT NULL AND "
        "InStr(lower(EmailAdd), lower(?2)) > 0 ORDER BY InStr(lower(EmailAdd), lower(?2)) <> 1, "
        "EmailAdd, rowid LIMIT 1"));
    find.bindText(1, m_list);
    find.bindText(2, text);
    if (!find.step())
        return -1;
    const long long id = find.integer(0);
    const QString address = find.text(1);
    // Its row: the members without an address, then those before it in (address, id) order.
    Statement before = prepare(
        QStringLiteral("SELECT count(*) FROM Emails WHERE List_ID=?1 AND EmailAdd IS NOT NULL AND "
                       "(EmailAdd < ?2 OR (EmailAdd = ?2 AND rowid < ?3))"));
    before.bindText(1, m_list);
    before.bindText(2, address);
    before.bindInt(3, id);
    const long long row = m_withoutAddress + (before.step() ? before.integer(0) : 0);
    // Members added since load can push the match beyond the rows the view knows of.
    return row < m_rows ? int(row) : -1;
}

long long MemberAddressModel::memberId(int row) const
{
    const Entry* found = entry(row);
    return found ? found->id : -1;
}

QString MemberAddressModel::address(int row) const
{
    const Entry* found = entry(row);
    return found ? found->address : QString();
}

QStringList MemberAddressModel::storedValues(int row) const
{
    const long long id = memberId(row);
    if (id < 0)
        return {};
    Statement read = prepare(QStringLiteral(
        "SELECT EmailAdd, FirstName, LastName, Data1, Data2, Data3, Data4, Data5, Data6, Data7, "
        "Data8, Data9, Data10 FROM Emails WHERE rowid=?"));
    read.bindInt(1, id);
    // The id may come from a cached page, so the member can be gone by now.
    if (!read.step())
        return {};
    QStringList values;
    for (int i = 0; i < read.columnCount(); ++i)
        values << read.text(i);
    return values;
}

int MemberAddressModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows);
}

QVariant MemberAddressModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    return address(index.row());
}

// The pointer leads into a cached page and holds only until the next call of page, which may drop
// or move that page.
const MemberAddressModel::Entry* MemberAddressModel::entry(int row) const
{
    if (row < 0 || row >= m_rows)
        return nullptr;
    const Page& rows = page(row / PageSize);
    const size_t at = size_t(row % PageSize);
    // A page comes out shorter than counted when members were deleted after load.
    return at < rows.size() ? &rows[at] : nullptr;
}

const MemberAddressModel::Page& MemberAddressModel::page(int number) const
{
    const auto cached = m_pages.constFind(number);
    if (cached != m_pages.constEnd()) {
        m_pageAge.remove(number);
        m_pageAge.push_front(number);
        return *cached;
    }
    // Room is made before the new page goes in, so at most PagesKept pages stay. The keys of a
    // dropped page remain in m_keys, which lets it be read again without counting from the start.
    while (int(m_pageAge.size()) >= PagesKept) {
        m_pages.remove(m_pageAge.back());
        m_pageAge.pop_back();
    }
    m_pageAge.push_front(number);
    return *m_pages.insert(number, readPage(number));
}

// Splits a page at the border between the two runs. With 300 members without an address among
// 1000, page 1 covers rows 256 to 511: 44 come from readWithoutAddress at offset 256, then 212
// from readWithAddress at offset 0. On page 0 addressedCount is -44 and the second read is
// skipped.
MemberAddressModel::Page MemberAddressModel::readPage(int number) const
{
    const long long first = static_cast<long long>(number) * PageSize;
    const long long last = std::min(m_rows, first + PageSize); // one past the page
    Page rows;
    rows.reserve(size_t(last - first));
    // Members without an address come first, then the addressed ones.
    if (first < m_withoutAddress)
        readWithoutAddress(first, std::min(last, m_withoutAddress) - first, rows);
    const long long addressedFrom = std::max(first, m_withoutAddress) - m_withoutAddress;
    const long long addressedCount = last - std::max(first, m_withoutAddress);
    if (addressedCount > 0)
        readWithAddress(addressedFrom, addressedCount, rows);
    return rows;
}

void MemberAddressModel::readWithoutAddress(long long offset, long long count, Page& into) const
{
    Statement read = prepare(QStringLiteral("SELECT rowid FROM Emails WHERE List_ID=? AND "
                                            "EmailAdd IS NULL ORDER BY rowid LIMIT ? OFFSET ?"));
    read.bindText(1, m_list);
    read.bindInt(2, count);
    read.bindInt(3, offset);
    while (read.step())
        into.push_back({read.integer(0), QString()});
}

void MemberAddressModel::readWithAddress(long long offset, long long count, Page& into) const
{
    // The index on (List_ID, EmailAdd) holds the row id last, so (EmailAdd, rowid) is the
    // index's own order: a stretch next to one already read starts from its key at once.
    const QString columns = QStringLiteral("SELECT rowid, EmailAdd FROM Emails WHERE List_ID=? "
                                           "AND EmailAdd IS NOT NULL ");
    // A stretch read earlier may end just before this one or start just after it. If addressed
    // members 0 to 211 were read, the stretch at offset 212 finds key 211 and goes on from there;
    // scrolling up, it finds the key at offset + count and reads backwards. With neither, OFFSET
    // has to step over the rows before.
    const auto before = m_keys.find(offset - 1);
    const auto after = m_keys.find(offset + count);
    Statement read = prepare(
        before != m_keys.end() ? columns + QStringLiteral("AND (EmailAdd, rowid) > (?, ?) "
                                                          "ORDER BY EmailAdd, rowid LIMIT ?")
        : after != m_keys.end()
            ? columns + QStringLiteral("AND (EmailAdd, rowid) < (?, ?) "
                                       "ORDER BY EmailAdd DESC, rowid DESC LIMIT ?")
            : columns + QStringLiteral("ORDER BY EmailAdd, rowid LIMIT ? OFFSET ?"));
    read.bindText(1, m_list);
    // The parameter numbers follow the query chosen above: both key forms take the address and id
    // before the count, the last form the count and offset.
    if (before != m_keys.end() || after != m_keys.end()) {
        const Key& key = before != m_keys.end() ? before->second : after->second;
        read.bindText(2, key.address);
        read.bindInt(3, key.id);
        read.bindInt(4, count);
    } else {
        read.bindInt(2, count);
        read.bindInt(3, offset);
    }
    const size_t start = into.size();
    while (read.step())
        into.push_back({read.integer(0), read.text(1)});
    // The backward read delivers the nearest member first. Only the rows added here are turned
    // round, since into may already hold members without an address.
    if (before == m_keys.end() && after != m_keys.end())
        std::reverse(into.begin() + qsizetype(start), into.end());
    if (into.size() > start) {
        m_keys[offset] = {into[start].address, into[start].id};
        m_keys[offset + static_cast<long long>(into.size() - start) - 1] = {into.back().address,
                                                                            into.back().id};
    }
}

} // namespace corvane
