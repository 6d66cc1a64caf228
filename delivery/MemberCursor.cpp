#include "delivery/MemberCursor.h"

#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"

namespace corvane {
namespace {

constexpr int PageSize = 256;

} // namespace

MemberCursor::MemberCursor(const QString& list)
    : m_list(list)
{
    Statement count = Connections_DB::gConnection().prepare(
        QStringLiteral("SELECT count(*) FROM Emails WHERE List_ID=?"));
    count.bindText(1, list);
    m_count = count.step() ? count.integer(0) : 0;
}

void MemberCursor::fill()
{
    if (!m_page.empty() || m_exhausted)
        return;
    // "+List_ID" keeps the planner on the table's own order, so each page is a short range
    // read instead of a sort of the whole list.
    Statement page = Connections_DB::gConnection().prepare(
        QStringLiteral(
            "SELECT rowid, List_ID, EmailAdd, FirstName, LastName, Data1, Data2, Data3, Data4, "
            "Data5, Data6, Data7, Data8, Data9, Data10 FROM Emails WHERE +List_ID=? AND rowid>? "
            "ORDER BY rowid LIMIT %1")
            .arg(PageSize));
    page.bindText(1, m_list);
    page.bindInt(2, m_lastRowid);
    while (page.step()) {
        Row row;
        row.rowid = page.integer(0);
        row.listId = page.text(1);
        for (int i = 0; i < MemberFields::Count; ++i)
            row.fields.set(i, page.text(2 + i));
        m_lastRowid = row.rowid;
        m_page.push_back(std::move(row));
    }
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
    m_page.clear();
    m_lastRowid = 0;
    m_position = 0;
    m_exhausted = false;
}

} // namespace corvane
