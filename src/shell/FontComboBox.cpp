/*
 * Fills a combo box with the installed font families and draws each list row in its own face. The
 * constructor installs the delegate and calls Fill, which passes the font database's names through
 * DisplayFamilies and then picks the starting entry. DisplayFamilies works in two passes, first
 * gathering the foundries of each family and then deciding which names need one, because a later
 * entry can change how an earlier one is shown.
 */
#include "shell/FontComboBox.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Each face name in a 9-point font of that face, on one line.
class FaceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const bool enabled = option.state & QStyle::State_Enabled;
        const QPalette& pal = option.palette;
        QColor back = selected ? pal.color(QPalette::Highlight)
                               : (enabled ? pal.color(QPalette::Base) : pal.color(QPalette::Button));
        p->fillRect(option.rect, back);
        const QString face = index.data(Qt::DisplayRole).toString();
        QFont font(face);
        font.setPointSize(9);
        p->setFont(font);
        p->setPen(selected ? pal.color(QPalette::HighlightedText) : QColor(Qt::black));
        p->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, face);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The default height follows the view's font, not the row's face, so 15 pixels is kept as
        // a floor for the 9-point text.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        return QSize(size.width(), std::max(size.height(), 15));
    }
};

} // namespace

CFontComboBox::CFontComboBox(QWidget* parent) : QComboBox(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    setItemDelegate(new FaceDelegate(this));
    view()->setMinimumWidth(200);
    Fill();
}

void CFontComboBox::Fill()
{
    if (m_bFilled)
        return;
    // An empty font database also counts as filled.
    m_bFilled = true;
    addItems(DisplayFamilies(QFontDatabase::families()));
    const int arial = findText(QStringLiteral("Arial"), Qt::MatchFixedString);
    // MatchFixedString ignores case. Without a match the first entry is taken, and -1 leaves an
    // empty list with no selection.
    setCurrentIndex(arial >= 0 ? arial : (count() > 0 ? 0 : -1));
}

QStringList CFontComboBox::DisplayFamilies(const QStringList& families)
{
    // Family (as first seen) -> its real foundries, in order.
    QStringList order;
    QHash<QString, QStringList> foundries;
    for (const QString& entry : families) {
        QString family = entry;
        QString foundry;
        const qsizetype bracket = entry.lastIndexOf(QStringLiteral(" ["));
        // "Foo [A]" has its bracket at 3, giving family "Foo" and foundry "A". An entry that
        // begins with " [" stays whole, since its family would be empty.
        if (bracket > 0 && entry.endsWith(QLatin1Char(']'))) {
            family = entry.left(bracket);
            foundry = entry.mid(bracket + 2, entry.size() - bracket - 3);
        }
        // This test must come before foundries[family], which inserts the key.
        if (!foundries.contains(family))
            order << family;
        QStringList& known = foundries[family];
        if (!foundry.isEmpty() && foundry.compare(QStringLiteral("UKWN"), Qt::CaseInsensitive) != 0 &&
            !known.contains(foundry))
            known << foundry;
    }
    QStringList shown;
    for (const QString& family : order) {
        const QStringList& known = foundries[family];
        // "Foo [A]" and "Foo [B]" keep their foundries, while "Foo [A]" alone becomes "Foo".
        if (known.size() < 2)
            shown << family;
        else
            for (const QString& foundry : known)
                shown << family + QStringLiteral(" [") + foundry + QLatin1Char(']');
    }
    return shown;
}

void CFontComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // In an editable box this puts the current item's text back over anything typed but not
    // chosen.
    setCurrentIndex(currentIndex());
}
