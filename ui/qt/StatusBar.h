#pragma once

#include <QString>
#include <QWidget>

namespace qmel {

// A status bar of two sunken panels with centred texts and no size grip:
// panel 0 is as wide as it says, the last panel reaches the right edge.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    // Among its accessible children, after the two panels: the notice that
    // announces the status text of panel 1.
    static constexpr int StatusNoticeIndex = 2;

    explicit StatusBar(QWidget* parent = nullptr);

    void setPanelText(int index, const QString& text);
    QString panelText(int index) const;
    // The panel's extent in the bar's coordinates.
    QRect panelRect(int index) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect panelFrameRect(int index) const;
    QRect panelTextRect(int index) const;
    // The panel's text as it fits, shortened in its middle when it must be.
    QString shownText(int index) const;
    void announce(int index, const QString& old);
    void announceStatus();

    QString texts_[2];
    bool statusAnnouncementDue_ = false;
};

}  // namespace qmel
