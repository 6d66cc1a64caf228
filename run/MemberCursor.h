#pragma once

#include "broadcast/EntryService.h"
#include "compose/MessageMerge.h"

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace corvane {

class Statement;

/// Walks the members of a list in list order (the order in which they were added) without
/// holding the list in memory: rows are read in small pages by position, each with whether
/// its address is suppressed and, when an entry is given, whether it is already recorded as
/// sent for that entry (both found by the page's query, not one query per member). The
/// current member is the next one to send; it stays current until advance() is called.
class MemberCursor
{
public:
    /// recordedFor: the entry whose sendlist rows mark members as recorded (none: never).
    explicit MemberCursor(const QString& list, const std::optional<EntryKey>& recordedFor = {});

    /// Where a member stands in the list, to come back to it (seek).
    struct Place
    {
        long long rowid = 0;
        long long position = 0;
    };

    /// The number of members of the list (read when the cursor is made).
    long long count() const { return m_count; }
    /// True when the cursor is past the last member.
    bool atEnd();
    /// The current member's fields; call only when not atEnd().
    const MemberFields& current();
    /// The current member's stored List_ID.
    const QString& currentListId();
    /// True when the current member's address was suppressed when its page was read.
    bool currentSuppressed();
    /// True when the current member's address was recorded for the entry when its page was
    /// read.
    bool currentRecorded();
    /// Counts the pages read so far: flags of members read before a change to the suppression
    /// list or sendlist may be older than the change until the page number moves on.
    long long pageNumber() const { return m_pageNumber; }
    /// 0-based position of the current member in the list.
    long long position() const { return m_position; }
    /// The current member's place; call only when not atEnd().
    Place place();
    /// Moves to the next member.
    void advance();
    /// Goes back to the first member.
    void rewind();
    /// Makes the member at place current again.
    void seek(const Place& place);

    /// One member as a page holds it.
    struct Row
    {
        long long rowid = 0;
        QString listId;
        MemberFields fields;
        bool suppressed = false;
        bool recorded = false;
    };
    /// The columns of a Row, selected from Emails as "e" (the rest of the query follows):
    /// rowid, List_ID, the member's fields, and whether the address is suppressed.
    static QString memberColumns();
    /// The number of columns memberColumns() selects.
    static constexpr int RowColumns = 3 + MemberFields::Count;
    /// The Row at the statement's current result row (recorded left false).
    static Row readRow(const Statement& statement);
    /// Gives the next page of members, at most pageSize of them, or none when there are none
    /// for now (a later call may find more).
    using PageSource = std::function<std::vector<Row>(int pageSize)>;
    /// Pages come from source instead of the list itself (members claimed from a run several
    /// senders share). The page in hand is dropped; positions count the members served.
    void setPageSource(PageSource source);

private:
    void fill();

    QString m_list;
    std::optional<EntryKey> m_recordedFor;
    long long m_count = 0;
    long long m_lastRowid = 0; // rowid of the last row read into the page
    long long m_position = 0;
    long long m_pageNumber = 0;
    bool m_exhausted = false;
    std::deque<Row> m_page;
    PageSource m_source;
};

} // namespace corvane
