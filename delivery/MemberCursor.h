#pragma once

#include "delivery/MessageMerge.h"

#include <QString>

#include <deque>

namespace corvane {

/// Walks the members of a list in list order (the order in which they were added) without
/// holding the list in memory: rows are read in small pages by position. The current member is
/// the next one to send; it stays current until advance() is called.
class MemberCursor
{
public:
    explicit MemberCursor(const QString& list);

    /// The number of members of the list (read when the cursor is made).
    long long count() const { return m_count; }
    /// True when the cursor is past the last member.
    bool atEnd();
    /// The current member's fields; call only when not atEnd().
    const MemberFields& current();
    /// The current member's stored List_ID.
    const QString& currentListId();
    /// 0-based position of the current member in the list.
    long long position() const { return m_position; }
    /// Moves to the next member.
    void advance();
    /// Goes back to the first member.
    void rewind();

private:
    struct Row
    {
        long long rowid;
        QString listId;
        MemberFields fields;
    };
    void fill();

    QString m_list;
    long long m_count = 0;
    long long m_lastRowid = 0; // rowid of the last row read into the page
    long long m_position = 0;
    bool m_exhausted = false;
    std::deque<Row> m_page;
};

} // namespace corvane
