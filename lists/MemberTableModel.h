#pragma once

#include "lists/MemberService.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <list>
#include <vector>

namespace corvane {

/// The members of one list as a table for the list editor's grid: the fourteen columns of
/// Emails in table order, one row per member. Only the members' ids are held; their values are
/// read a page at a time when the grid asks for them and a bounded number of pages is kept, so
/// a list of a million members opens at once and stays small in memory. Edits go straight to
/// the database through MemberService.
class MemberTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    /// data() answers true in this role for the rows of suppressed members.
    static constexpr int SuppressedRole = Qt::UserRole + 1;

    explicit MemberTableModel(QObject* parent = nullptr);

    /// Shows the members of list, optionally only those whose address or name holds search, in
    /// the given order. Resets the model.
    void load(const QString& list, const QString& search = {},
              MemberService::Order order = MemberService::Order::Table);
    /// Reads the same selection again (after changes made elsewhere).
    void reload();
    /// Empties the model (no list).
    void clear();

    const QString& list() const { return m_list; }
    MemberService::Order order() const { return m_order; }
    /// The member id shown in row, or -1.
    long long memberId(int row) const;
    /// The row showing the member id, or -1 when it is not shown.
    int rowOfMember(long long id) const;

    /// Appends a new member of the list (its address empty) and returns its row.
    int addMember();
    /// Deletes the member of row from the database and from the model.
    bool removeMember(int row);
    /// True when the member of row has a suppressed address (no broadcast sends to it); the
    /// grid shows such rows greyed, with a tooltip that says why.
    bool isSuppressed(int row) const;

    /// The text of a cell ("" for NULL).
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    /// An edit of a cell was not stored (the member or its list is gone); number and
    /// description are those of the error.
    void editRefused(long long number, const QString& description);

public:
    /// Rows read per page, and pages kept.
    static constexpr int PageSize = 256;
    static constexpr int PagesKept = 64;

private:
    using Page = std::vector<QStringList>;
    /// Makes sure the ids of rows up to row (all rows for -1) are known.
    void needIds(long long row) const;
    const QStringList& rowValues(int row) const;
    const Page& page(int number) const;
    void forgetPages() const;

    void refreshSuppressed();

    QString m_list;
    QString m_search;
    QSet<QString> m_suppressed; // CaseFold keys of the suppressed addresses
    QStringList m_labels;       // the names of the list's data columns (ColumnLabels)
    MemberService::Order m_order = MemberService::Order::Table;
    mutable std::vector<long long> m_ids; // ids known so far (all of them unless m_lazy)
    mutable bool m_lazy = false;          // more ids are read along the table as needed
    long long m_rows = 0;
    mutable QHash<int, Page> m_pages;
    mutable std::list<int> m_pageAge; // most recently read first
};

} // namespace corvane
