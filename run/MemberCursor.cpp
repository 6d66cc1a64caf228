#include "run/MemberCursor.h"

#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"

namespace corvane {
namespace {

constexpr int PageSize = 256;

} // namespace

MemberCursor::MemberCursor(const QString& list, const std::optional<EntryKey>& recordedFor)
    : m_list(list)
    , m_recordedFor(recordedFor)
{
    Statement count = Connections_DB::gConnection().prepare(
        QStringLiteral("SELECT count(*) FROM Emails WHERE List_ID=?"));
    count.bindText(1, list);
    m_count = count.step() ? count.integer(0) : 0;
}

QString MemberCursor::memberColumns()
{
    return QStringLiteral(
        "SELECT e.rowid, e.List_ID, e.EmailAdd, e.FirstName, e.LastName, e.Data1, e.Data2, "
        "e.Data3, e.Data4, e.Data5, e.Data6, e.Data7, e.Data8, e.Data9, e.Data10, "
        "EXISTS (SELECT 1 FROM Suppression s WHERE s.EmailKey=FoldCase(e.EmailAdd))");
}

MemberCursor::Row MemberCursor::readRow(const Statement& statement)
{
    Row row;
    row.rowid = statement.integer(0);
    row.listId = statement.text(1);
    for (int i = 0; i < MemberFields::Count; ++i)
        row.fields.set(i, statement.text(2 + i));
    row.suppressed = statement.integer(RowColumns - 1) != 0;
    return row;
}

void MemberCursor::setPageSource(PageSource source)
{
    m_source = std::move(source);
    m_page.clear();
    m_exhausted = false;
}

void MemberCursor::fill()
{
    if (!m_page.empty() || m_exhausted)
        return;
    if (m_source) {
        // Never exhausted: a shared run may find more members later.
        for (Row& row : m_source(PageSize))
            m_page.push_back(std::move(row));
        ++m_pageNumber;
        return;
    }
    // "+List_ID" keeps the planner on the table's own order, so each page is a short range
    // read instead of a sort of the whole list. The flags are index look-ups inside the same
    // query (both tables compare addresses without regard to case).
    const QString recorded =
        m_recordedFor ? QStringLiteral("EXISTS (SELECT 1 FROM sendlist r WHERE r.broadgroup=?3 "
                                       "AND r.list_id=?4 AND r.message=?5 AND "
                                       "r.emailadd=e.EmailAdd)")
                      : QStringLiteral("0");
    Statement page = Connections_DB::gConnection().prepare(
        memberColumns() + QStringLiteral(", %2 FROM Emails e WHERE +e.List_ID=?1 AND e.rowid>?2 "
                                         "ORDER BY e.rowid LIMIT %1")
                              .arg(PageSize)
                              .arg(recorded));
    page.bindText(1, m_list);
    page.bindInt(2, m_lastRowid);
    if (m_recordedFor) {
        page.bindText(3, m_recordedFor->group);
        page.bindText(4, m_recordedFor->list);
        page.bindText(5, m_recordedFor->message);
    }
    while (page.step()) {
        Row row = readRow(page);
        row.recorded = page.integer(RowColumns) != 0;
        m_lastRowid = row.rowid;
        m_page.push_back(std::move(row));
    }
    ++m_pageNumber;
    m_exhausted = m_page.size() < PageSize;
}

bool MemberCursor::atEnd()
{
    fill();
    return m_page.empty();
}

const MemberFields& MemberCursor::current()
{
    fill();
    return m_page.front().fields;
}

const QString& MemberCursor::currentListId()
{
    fill();
    return m_page.front().listId;
}

bool MemberCursor::currentSuppressed()
{
    fill();
    return m_page.front().suppressed;
}

bool MemberCursor::currentRecorded()
{
    fill();
    return m_page.front().recorded;
}

MemberCursor::Place MemberCursor::place()
{
    fill();
    return {m_page.front().rowid, m_position};
}

void MemberCursor::advance()
{
    fill();
    if (m_page.empty())
        return;
    m_page.pop_front();
    ++m_position;
}

void MemberCursor::rewind()
{
    seek({0, 0});
}

void MemberCursor::seek(const Place& place)
{
    m_page.clear();
    if (m_source)
        return; // the source keeps its own place
    // Rowids are whole numbers, so the rows after rowid - 1 begin with the member itself.
    m_lastRowid = place.rowid > 0 ? place.rowid - 1 : 0;
    m_position = place.position;
    m_exhausted = false;
}

} // namespace corvane
