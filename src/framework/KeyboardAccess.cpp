#include "framework/KeyboardAccess.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <map>
#include <tuple>

#include "controls/ValueLabel.h"

namespace keyboard {
namespace {

// Widgets that take input or show results and have parts of their own that a walk must not enter.
bool IsField(const QWidget* widget) {
    return qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractScrollArea*>(widget) != nullptr ||
           (qobject_cast<const QLineEdit*>(widget) != nullptr &&
            qobject_cast<const QComboBox*>(widget->parentWidget()) == nullptr &&
            qobject_cast<const QAbstractSpinBox*>(widget->parentWidget()) == nullptr);
}

void Walk(QWidget* widget, std::vector<QWidget*>& order);

void WalkLayout(QLayout* layout, std::vector<QWidget*>& order) {
    struct Item {
        int row, column, index;
        QLayoutItem* item;
    };
    std::vector<Item> items;
    auto* grid = qobject_cast<QGridLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        int row = 0, column = i, rowSpan = 0, columnSpan = 0;
        if (grid != nullptr) {
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        }
        items.push_back({row, column, i, layout->itemAt(i)});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return std::tie(a.row, a.column, a.index) < std::tie(b.row, b.column, b.index);
    });
    for (const Item& entry : items) {
        if (QWidget* child = entry.item->widget()) {
            Walk(child, order);
        } else if (QLayout* inner = entry.item->layout()) {
            WalkLayout(inner, order);
        }
    }
}

void Walk(QWidget* widget, std::vector<QWidget*>& order) {
    if (std::find(order.begin(), order.end(), widget) != order.end()) {
        return;
    }
    order.push_back(widget);
    if (IsField(widget)) {
        return;
    }
    if (widget->layout() != nullptr) {
        WalkLayout(widget->layout(), order);
    }
    // Children no layout holds, placed by hand, come after those it does.
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child != nullptr && !child->isWindow()) {
            Walk(child, order);
        }
    }
}

QString WithoutMnemonic(QString text) {
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

bool Focusable(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->focusProxy() == nullptr;
}

// A field's name when no caption is its buddy: the text of the check box or radio button just before it
// ("Refresh every:" before its seconds), or the titled group it sits in alone.
QString NeighbourName(const std::vector<QWidget*>& order, std::size_t at) {
    for (std::size_t i = at; i-- > 0;) {
        QWidget* before = order[i];
        if (before->parentWidget() != order[at]->parentWidget()) {
            break;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(before);
            button != nullptr && !button->text().isEmpty()) {
            return WithoutMnemonic(button->text());
        }
        if (IsField(before) || qobject_cast<QLabel*>(before) != nullptr) {
            break;
        }
    }
    if (auto* group = qobject_cast<QGroupBox*>(order[at]->parentWidget()); group != nullptr) {
        return WithoutMnemonic(group->title());
    }
    return QString();
}

QLabel* CaptionBefore(const std::vector<QWidget*>& order, std::size_t at) {
    if (at == 0) {
        return nullptr;
    }
    auto* label = qobject_cast<QLabel*>(order[at - 1]);
    // A value label shows a figure, it names nothing.
    if (label == nullptr || qobject_cast<CValueLabel*>(label) != nullptr || label->buddy() != nullptr ||
        label->text().trimmed().isEmpty() || label->parentWidget() != order[at]->parentWidget()) {
        return nullptr;
    }
    return label;
}

void NameFields(const std::vector<QWidget*>& order) {
    std::map<const QWidget*, QLabel*> captions;
    for (QWidget* widget : order) {
        if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->buddy() != nullptr) {
            captions.emplace(label->buddy(), label);
        }
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        QWidget* field = order[i];
        if (!IsField(field) || !field->accessibleName().isEmpty()) {
            continue;
        }
        // A caption just before the field becomes its buddy, for its mnemonic.
        QLabel* caption = captions.count(field) != 0 ? captions[field] : CaptionBefore(order, i);
        if (caption != nullptr && caption->buddy() == nullptr) {
            caption->setBuddy(field);
        }
        // Named outright: not every kind of field takes its name from a buddy (lists and tables do not).
        const QString name =
            caption != nullptr ? WithoutMnemonic(caption->text()).trimmed() : NeighbourName(order, i);
        field->setAccessibleName(name.isEmpty() ? QObject::tr("Results") : name);
    }
}

void GiveMnemonics(const std::vector<QWidget*>& order, QString taken) {
    for (QWidget* widget : order) {
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            taken += Mnemonic(label->text()).toUpper();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            taken += Mnemonic(button->text()).toUpper();
        }
    }
    for (QWidget* widget : order) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (label != nullptr && label->buddy() != nullptr && Mnemonic(label->text()).isNull() &&
            label->textFormat() != Qt::RichText) {
            label->setText(WithMnemonic(label->text(), taken));
        }
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (button != nullptr && !button->text().isEmpty() && Mnemonic(button->text()).isNull()) {
            button->setText(WithMnemonic(button->text(), taken));
        }
    }
}

void ChainTabOrder(const std::vector<QWidget*>& order) {
    QWidget* previous = nullptr;
    for (QWidget* widget : order) {
        if (!Focusable(widget)) {
            continue;
        }
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, widget);
        }
        previous = widget;
    }
}

}  // namespace

std::vector<QWidget*> ReadingOrder(QWidget* root) {
    std::vector<QWidget*> order;
    Walk(root, order);
    order.erase(order.begin());  // the root itself
    return order;
}

QChar Mnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'&') {
            if (text[i + 1] != u'&') {
                return text[i + 1];
            }
            ++i;
        }
    }
    return QChar();
}

QString WithMnemonic(const QString& text, QString& taken) {
    std::vector<qsizetype> candidates;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLetterOrNumber() && (i == 0 || !text[i - 1].isLetterOrNumber())) {
            candidates.push_back(i);
        }
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLetter() && std::find(candidates.begin(), candidates.end(), i) == candidates.end()) {
            candidates.push_back(i);
        }
    }
    for (const qsizetype at : candidates) {
        const QChar letter = text[at].toUpper();
        if (letter.unicode() < 128 && !taken.contains(letter)) {
            taken += letter;
            QString marked = text;
            marked.replace(QLatin1String("&"), QLatin1String("&&"));
            // Every & before the letter is now doubled, which moves it along.
            const qsizetype shift = text.left(at).count(u'&');
            return marked.insert(at + shift, u'&');
        }
    }
    return text;
}

void PreparePage(QWidget* page, const QString& reserved) {
    const std::vector<QWidget*> order = ReadingOrder(page);
    NameFields(order);
    GiveMnemonics(order, reserved.toUpper());
    ChainTabOrder(order);
}

}  // namespace keyboard
