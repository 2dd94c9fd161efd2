/*
 * Wraps a maker function in an icon engine, so the icon is built the first time anything is asked
 * of it. lazyIcon puts the maker into one shared MadeIcon, and each clone of the engine holds that
 * same MadeIcon, so copies of the QIcon share a single build. Every engine call goes through
 * get().
 */
#include "ui/qt/LazyIcon.h"

#include <QIconEngine>
#include <QPainter>

#include <memory>

namespace qmel {

namespace {

struct MadeIcon {
    std::function<QIcon()> make;
    QIcon icon;
    bool made = false;

    // Runs make on the first call only; clearing it afterwards releases whatever the maker
    // captured.
    const QIcon& get()
    {
        if (!made) {
            icon = make();
            made = true;
            make = nullptr;
        }
        return icon;
    }
};

// Every answer is the made icon's own, at the device size asked for: the
// caller (QIcon) applies the device pixel ratio, as it does for any engine.
class LazyIconEngine : public QIconEngine {
public:
    explicit LazyIconEngine(std::shared_ptr<MadeIcon> icon) : icon_(std::move(icon)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon_->get().pixmap(size, 1.0, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // Reports the size of the pixmap actually made, which can differ from the size asked for.
        return pixmap(size, mode, state).size();
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Drawn at its own size from the rect's top left corner, not stretched to fill rect.
        const QPixmap image = pixmap(rect.size(), mode, state);
        painter->drawPixmap(rect.topLeft(), image);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon_->get().availableSizes(mode, state);
    }
    bool isNull() override { return icon_->get().isNull(); }
    QString key() const override { return QStringLiteral("QMelLazyIconEngine"); }
    QIconEngine* clone() const override { return new LazyIconEngine(icon_); }

private:
    std::shared_ptr<MadeIcon> icon_;
};

}  // namespace

QIcon lazyIcon(std::function<QIcon()> make)
{
    return QIcon(new LazyIconEngine(std::make_shared<MadeIcon>(MadeIcon{std::move(make), QIcon(), false})));
}

}  // namespace qmel
