#include "platform/ui/TUIAccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

#include <functional>

namespace {

// The first line of a text with its mnemonic marks taken out.
QString Plain(const QString& text)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString t = line.trimmed();
        t.remove(QStringLiteral("&&")).remove(QLatin1Char('&'));
        if (t.endsWith(QLatin1Char(':')))
            t.chop(1);
        if (!t.isEmpty())
            return t;
    }
    return {};
}

QString LabelText(const QLabel* label)
{
    if (!label || label->textFormat() == Qt::RichText)
        return {};
    return Plain(label->text());
}

// The label that names a control: its buddy, the form's label for it, or
// the nearest label before it on its grid row.
QLabel* FindLabel(QWidget* widget)
{
    QWidget* parent = widget->parentWidget();
    if (!parent)
        return {};
    for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == widget)
            return label;
    QLayout* layout = parent->layout();
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(widget)))
            return label;
        // A row of controls under one label.
        for (int i = 0; i < form->rowCount(); ++i) {
            QLayoutItem* field = form->itemAt(i, QFormLayout::FieldRole);
            auto* row = field ? qobject_cast<QBoxLayout*>(field->layout()) : nullptr;
            if (row && row->indexOf(widget) >= 0)
                return qobject_cast<QLabel*>(form->labelForField(row));
        }
    }
    // Grids nest: look in the layout that holds the widget.
    std::function<QGridLayout*(QLayout*)> holder = [&](QLayout* l) -> QGridLayout* {
        if (!l)
            return nullptr;
        if (auto* grid = qobject_cast<QGridLayout*>(l); grid && grid->indexOf(widget) >= 0)
            return grid;
        for (int i = 0; i < l->count(); ++i)
            if (QGridLayout* found = holder(l->itemAt(i)->layout()))
                return found;
        return nullptr;
    };
    if (QGridLayout* grid = holder(layout)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
        for (int c = column - 1; c >= 0; --c) {
            QLayoutItem* item = grid->itemAtPosition(row, c);
            if (!item || !item->widget())
                continue;
            if (auto* label = qobject_cast<QLabel*>(item->widget()))
                return label;
        }
        // A heading over a list.
        if (row > 0)
            if (QLayoutItem* item = grid->itemAtPosition(row - 1, column))
                if (auto* label = qobject_cast<QLabel*>(item->widget()))
                    return label;
    }
    // Placed by hand: the nearest label to its left on its line, else the
    // nearest one above it.
    if (!layout || (!holder(layout) && !qobject_cast<QFormLayout*>(layout))) {
        const QRect at = widget->geometry();
        QLabel* left = nullptr;
        QLabel* above = nullptr;
        for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            const QRect r = label->geometry();
            if (label->isHidden() || LabelText(label).isEmpty())
                continue;
            const int middle = r.center().y();
            if (r.right() <= at.left() + 2 && middle >= at.top() - 2 && middle <= at.bottom() + 2) {
                if (!left || r.right() > left->geometry().right())
                    left = label;
            } else if (r.bottom() <= at.top() + 2 && r.left() < at.right() && r.right() > at.left()) {
                if (!above || r.bottom() > above->geometry().bottom())
                    above = label;
            }
        }
        if (left)
            return left;
        if (above && above->geometry().bottom() >= at.top() - 24)
            return above;
    }
    // A row of label and box: the label just before it.
    std::function<QBoxLayout*(QLayout*)> box = [&](QLayout* l) -> QBoxLayout* {
        if (!l)
            return nullptr;
        if (auto* b = qobject_cast<QBoxLayout*>(l); b && b->indexOf(widget) >= 0)
            return b;
        for (int i = 0; i < l->count(); ++i)
            if (QBoxLayout* found = box(l->itemAt(i)->layout()))
                return found;
        return nullptr;
    };
    if (QBoxLayout* row = box(layout)) {
        for (int i = row->indexOf(widget) - 1; i >= 0; --i) {
            QWidget* before = row->itemAt(i)->widget();
            if (auto* label = qobject_cast<QLabel*>(before))
                return label;
            if (before)
                break;
        }
    }
    return nullptr;
}

// The name a label gives a control. In a row of controls under one form
// label, a control after the first also takes the text just before it
// ("Opacity" [ ] "to" [ ] reads "Opacity" and "Opacity to").
QString LabelName(QWidget* widget, QLabel* label)
{
    QString name = LabelText(label);
    QWidget* parent = widget->parentWidget();
    auto* form = parent ? qobject_cast<QFormLayout*>(parent->layout()) : nullptr;
    if (!form || name.isEmpty())
        return name;
    for (int i = 0; i < form->rowCount(); ++i) {
        QLayoutItem* field = form->itemAt(i, QFormLayout::FieldRole);
        auto* row = field ? qobject_cast<QBoxLayout*>(field->layout()) : nullptr;
        const int at = row ? row->indexOf(widget) : -1;
        if (at <= 0)
            continue;
        for (int j = at - 1; j >= 0; --j) {
            QWidget* before = row->itemAt(j)->widget();
            if (auto* text = qobject_cast<QLabel*>(before); text && !LabelText(text).isEmpty())
                return name + QLatin1Char(' ') + LabelText(text);
            if (before)
                break;
        }
    }
    return name;
}

}  // namespace

bool TUIIsNamedControl(const QWidget* widget)
{
    if (!widget || qobject_cast<const QScrollBar*>(widget) || qobject_cast<const QTabBar*>(widget))
        return false;
    // A combo box's pop-up list is read as part of the box.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->inherits("QComboBoxPrivateContainer"))
            return false;
    // The edit inside a spin box or combo box is read as part of it.
    const QWidget* parent = widget->parentWidget();
    if (qobject_cast<const QLineEdit*>(widget) &&
        (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent)))
        return false;
    // A list's viewport and the like belong to the list.
    if (parent && qobject_cast<const QAbstractScrollArea*>(parent) &&
        static_cast<const QAbstractScrollArea*>(parent)->viewport() == widget)
        return false;
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

QString TUIAccessibleNameOf(QWidget* widget)
{
    QAccessibleInterface* face = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    if (!face)
        return {};
    // A list box is read on this platform with its choice as its name, its
    // own accessible name unused: what names it is the label that points
    // at it.
    if (qobject_cast<QComboBox*>(widget)) {
        for (const auto& [label, relation] : face->relations(QAccessible::Label))
            if (QString text = Plain(label->text(QAccessible::Name)); !text.isEmpty())
                return text;
        return {};
    }
    return face->text(QAccessible::Name).trimmed();
}

void TUINameControls(QWidget* root)
{
    if (!root)
        return;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!TUIIsNamedControl(w) || !TUIAccessibleNameOf(w).isEmpty())
            continue;
        auto* combo = qobject_cast<QComboBox*>(w);
        if (!combo && !w->accessibleName().isEmpty())
            continue;
        QString name = Plain(w->accessibleName());
        QLabel* label = nullptr;
        if (name.isEmpty())
            name = Plain(w->toolTip());
        // The bar's own button for the tools that do not fit.
        if (name.isEmpty() && w->inherits("QToolBarExtension"))
            name = QStringLiteral("More Buttons");
        if (name.isEmpty() && qobject_cast<QMenuBar*>(w->parentWidget()))
            name = QStringLiteral("More Menus");
        if (name.isEmpty()) {
            label = FindLabel(w);
            name = LabelName(w, label);
        }
        if (name.isEmpty())
            name = Plain(w->statusTip());
        if (name.isEmpty())
            name = Plain(w->accessibleDescription());
        if (name.isEmpty())
            name = Plain(w->whatsThis());
        // A part of a compound control (the edit of a value box with its
        // pop-up button) takes the compound's tip or label.
        for (QWidget* outer = w->parentWidget(); name.isEmpty() && outer && outer != root && !outer->isWindow() &&
                                                 !TUIIsNamedControl(outer) && !qobject_cast<QDialog*>(outer);
             outer = outer->parentWidget()) {
            name = Plain(outer->toolTip());
            if (name.isEmpty())
                name = LabelName(outer, FindLabel(outer));
            if (name.isEmpty())
                name = Plain(outer->accessibleName());
        }
        if (name.isEmpty())
            continue;
        if (w->accessibleName().isEmpty())
            w->setAccessibleName(name);
        // A list box is named by a label pointing at it: the one beside it
        // when it is free and says the name, else a hidden one of its own.
        if (combo && w->parentWidget()) {
            if (!label || label->buddy() || LabelText(label) != name) {
                label = new QLabel(name, w->parentWidget());
                label->hide();
            }
            label->setBuddy(w);
        }
    }
}
