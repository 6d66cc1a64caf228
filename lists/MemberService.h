#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace corvane {

/// Editing the members of a list, one row at a time, and reading a list's members in the
/// orders the list editor offers. A member is identified by its row id in Emails.
class MemberService
{
public:
    /// What the Enter key in the member grid does.
    enum class EnterOutcome {
        InvalidCurrent, // the current row's address fails the address rule: say so
        InvalidLast,    // the last row's address fails it: say so, with that address
        StartNext,      // both are valid: start a new member
    };
    /// Orders in which the editor shows a list.
    enum class Order {
        Table,  // as the rows were added
        Name,   // by address
        Domain, // by the part of the address from its "@" (whole address without "@")
    };

    /// The Enter-key rule: current is the address of the current row, last that of the list's
    /// last row.
    static EnterOutcome enterKeyRule(const QString& current, const QString& last);

    /// Adds a member to list. values are the columns after List_ID in table order (missing or
    /// empty ones are stored as NULL). Returns the new member's id. Throws Error
    /// ListError::NoSuchList ("The list '...' does not exist.") when there is no such list.
    static long long addMember(const QString& list, const QStringList& values = {});
    /// The fourteen column values of a member in table order (nulls for NULL); empty when the
    /// member no longer exists.
    static QVariantList member(long long id);
    /// Writes one column (0 = List_ID ... 13 = Data10) of a member; an empty text is stored as
    /// NULL. Throws Error NoCurrentRecord when the member no longer exists.
    static void setField(long long id, int column, const QString& value);
    /// Deletes one member; false when it no longer existed.
    static bool deleteMember(long long id);
    /// Deletes, in every list, each member whose address is empty or missing. Returns how many.
    static long long purgeEmptyAddresses();

    /// The ids of the list's members in the given order. When search is not empty after
    /// trimming, only members whose address, first name or last name holds it anywhere (letter
    /// case ignored; "%", "_" and quotes are plain characters).
    static std::vector<long long> memberIds(const QString& list, const QString& search = {},
                                            Order order = Order::Table);
    /// Up to limit ids of the list's members after the id afterId, in the order added, read
    /// along the table; for lists that fill a good part of the table this is the quickest way
    /// to their first members.
    static std::vector<long long> memberIdsAfter(const QString& list, long long afterId,
                                                 long long limit);
    /// True when the list fills enough of the table that reading along the table beats the
    /// index (the list is at least a quarter of all members).
    static bool fillsTable(long long listMembers);
};

} // namespace corvane
