#pragma once
// How the verification window draws the digests of a line that failed: the
// characters where Expected and Computed differ stand out, and a digest too
// long for its column is shortened around the first of them, so that the two
// columns never show the same shortened text.

#include <QList>
#include <QStyledItemDelegate>
#include <utility>

class TDigestDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// differencesRole gives a cell's differing positions (a QList<int>); cells without it are
    /// drawn as usual.
    TDigestDelegate(int differencesRole, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    /// The characters [first, last) of a text shown in width around the character from: all of them
    /// when they fit, else as many as fit with an ellipsis of that width at each end that is cut.
    /// advances holds each character's width.
    static std::pair<int, int> ShownPart(const QList<int>& advances, int from, int width, int ellipsis);

private:
    int m_differencesRole;
};
