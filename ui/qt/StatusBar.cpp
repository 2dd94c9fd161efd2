#include "ui/qt/StatusBar.h"

#include "ui/FormDescription.h"
#include "ui/ShortenedText.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QHelpEvent>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace qmel {

namespace {

// The system's status-bar font, every property its own: nothing taken from
// the window's font (its style hint would make it another font to load).
QFont statusFont()
{
    QFont font = QApplication::font("QStatusBar");
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

}  // namespace

StatusBar::StatusBar(QWidget* parent) : QWidget(parent)
{
    setFont(statusFont());
    setFocusPolicy(Qt::NoFocus);
}

void StatusBar::resizeEvent(QResizeEvent*)
{
    // The font is given in points: where the screen is dense but the layout
    // is not scaled, its characters would outgrow the bar. Then it is made
    // as large as the panels still hold.
    QFont font = statusFont();
    const int room = panelTextRect(0).height();
    if (room > 0 && QFontMetrics(font).height() > room) {
        int pixels = room;
        font.setPixelSize(pixels);
        while (pixels > 1 && QFontMetrics(font).height() > room)
            font.setPixelSize(--pixels);
    }
    setFont(font);
}

QRect StatusBar::panelTextRect(int index) const
{
    // Inside the panel's sunken frame, one pixel wide.
    return panelFrameRect(index).adjusted(1, 1, -1, -1);
}

QRect StatusBar::panelFrameRect(int index) const { return panelRect(index).adjusted(0, 2, -2, 0); }

void StatusBar::setPanelText(int index, const QString& text)
{
    const QString old = texts_[index];
    texts_[index] = text;
    update(panelRect(index));
    if (old != text)
        announce(index, old);
}

void StatusBar::announce(int index, const QString& old)
{
    // A screen reader hears a new status (the reason a start failed) as a
    // change of the panel's text and of its name.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface* panel = bar ? bar->child(index) : nullptr;
    if (!panel)
        return;
    QAccessibleTextUpdateEvent changed(panel, 0, old, texts_[index]);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent renamed(panel, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);

    // Screen readers present no change of a label's text, so a new status
    // is also shown as a notification, once the handler that set it is done:
    // a start says "...Loading..." and then its outcome, and only the outcome
    // is heard. The texts set while the window is built are not news.
    if (index == 1 && isVisible() && !statusAnnouncementDue_) {
        statusAnnouncementDue_ = true;
        QMetaObject::invokeMethod(this, [this] { announceStatus(); }, Qt::QueuedConnection);
    }
}

void StatusBar::announceStatus()
{
    statusAnnouncementDue_ = false;
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface* notice = bar ? bar->child(StatusNoticeIndex) : nullptr;
    if (!notice)
        return;
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

QString StatusBar::panelText(int index) const { return texts_[index]; }

QString StatusBar::shownText(int index) const
{
    const QFontMetrics metrics(font());
    const int room = panelTextRect(index).width();
    const std::u16string_view text(reinterpret_cast<const char16_t*>(texts_[index].utf16()),
                                   static_cast<std::size_t>(texts_[index].size()));
    return QString::fromStdU16String(shortenedToFit(text, [&](std::u16string_view shown) {
        return metrics.horizontalAdvance(QString::fromUtf16(shown.data(), static_cast<qsizetype>(shown.size()))) <= room;
    }));
}

bool StatusBar::event(QEvent* event)
{
    // A shortened text is there whole as the panel's hint.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (int index = 0; index < 2; ++index) {
            if (panelRect(index).contains(help->pos()) && shownText(index) != texts_[index]) {
                QToolTip::showText(help->globalPos(), texts_[index], this, panelRect(index));
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

QRect StatusBar::panelRect(int index) const
{
    if (index == 0)
        return QRect(0, 0, StatusPanel0Width, height());
    return QRect(StatusPanel0Width, 0, width() - StatusPanel0Width, height());
}

void StatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    for (int index = 0; index < 2; ++index) {
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = panelFrameRect(index);
        frame.lineWidth = 1;
        frame.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(panelTextRect(index), Qt::AlignCenter | Qt::TextSingleLine, shownText(index));
    }
}

}  // namespace qmel
