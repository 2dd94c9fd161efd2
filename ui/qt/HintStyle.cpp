/*
 * Answers the tooltip wake-up delay with HintWakeUpMs and passes every other style hint to the
 * proxied style unchanged.
 */
#include "ui/qt/HintStyle.h"

namespace qmel {

int HintStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
    if (hint == QStyle::SH_ToolTip_WakeUpDelay)
        return HintWakeUpMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace qmel
