#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QStringList>

#include <list>
#include <map>
#include <vector>

namespace corvane {

/// The addresses of one list's members in address order (letter case ignored; members without
/// an address first, then equal addresses in the order added), for the preview's address list.
/// Only the member count is read up front: addresses are read a page at a time when the view
/// asks for them, each page found from its neighbour's first or last address through the
/// list's address index, and a bounded number of pages is kept, so a list of a million members
/// opens at once and stays small in memory.
class MemberAddressModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit MemberAddressModel(QObject* parent = nullptr);

    /// Shows the members of list (none when it is empty). Resets the model.
    void load(const QString& list);
    const QString& list() const { return m_list; }

    /// The member id (row id in Emails) shown in row, or -1.
    long long memberId(int row) const;
    /// The address shown in row ("" for a member without one).
    QString address(int row) const;
    /// The thirteen stored values of the member in row (EmailAdd, FirstName, LastName, Data1 …
    /// Data10), untrimmed, "" for NULL; empty when the row or the member no longer exists.
    QStringList storedValues(int row) const;

    /// The row of the first member whose address begins with text, else of the first whose
    /// address holds it anywhere (letter case ignored), or -1 when none does or text is empty.
    int rowOfFirstMatch(const QString& text) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    /// Rows read per page, and pages kept.
    static constexpr int PageSize = 256;
    static constexpr int PagesKept = 64;

private:
    struct Entry
    {
        long long id = -1;
        QString address;
    };
    using Page = std::vector<Entry>;
    /// A position in the order of members that have an address: (address, row id).
    struct Key
    {
        QString address;
        long long id = 0;
    };

    const Entry* entry(int row) const;
    const Page& page(int number) const;
    Page readPage(int number) const;
    void readWithoutAddress(long long offset, long long count, Page& into) const;
    void readWithAddress(long long offset, long long count, Page& into) const;

    QString m_list;
    long long m_rows = 0;
    long long m_withoutAddress = 0; // members whose address is NULL: the first rows
    mutable QHash<int, Page> m_pages;
    mutable std::list<int> m_pageAge; // most recently used first
    // Keys of the first and last member of each stretch of addressed members read so far, by
    // their position among the addressed members, so that a neighbouring stretch is found
    // through the index instead of by counting from the start.
    mutable std::map<long long, Key> m_keys;
};

} // namespace corvane
