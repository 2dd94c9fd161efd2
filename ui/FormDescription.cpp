/*
 * Derives the window's keyboard and grouping facts from the constant MainWindowControls table,
 * recomputing them on every call and keeping no state. childrenInTabOrder orders one parent's
 * windowed children, walk and keyboardOrder recurse through it depth first, and groupMembers asks
 * enclosingGroupBox about every control.
 */
#include "ui/FormDescription.h"

#include <algorithm>

namespace qmel {

std::string aboutText(const std::string& lineBreak)
{
    std::string text;
    // The break goes only between lines, so the 11 About lines get 10 breaks, and each empty line
    // yields two breaks in a row.
    for (std::size_t i = 0; i < AboutLines.size(); ++i)
        text += (i ? lineBreak : std::string()) + AboutLines[i];
    return text;
}

bool isTabStop(ControlClass controlClass)
{
    switch (controlClass) {
    case ControlClass::GroupBox:
    case ControlClass::Image:
    case ControlClass::StatusBar:
        return false;
    default:
        return true;
    }
}

bool selectsAllOnKeyboardFocus(ControlClass controlClass)
{
    return controlClass == ControlClass::Edit;
}

bool isWindowed(ControlClass controlClass) { return controlClass != ControlClass::Image; }

std::vector<std::string> childrenInTabOrder(const std::string& parent)
{
    std::vector<const ControlDescription*> children;
    for (const auto& control : MainWindowControls) {
        if (parent == control.parent && isWindowed(control.controlClass))
            children.push_back(&control);
    }
    // Ascending tab order, each moved to the index it names.
    std::vector<const ControlDescription*> ordered;
    for (const auto* child : children) {
        if (child->tabOrder != NoTabOrder)
            ordered.push_back(child);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto* a, const auto* b) { return a->tabOrder < b->tabOrder; });
    std::vector<const ControlDescription*> list = children;
    // Moving children in ascending order keeps earlier placements: with distinct indices, the
    // child moved to index k lies at or after k, so erasing it shifts none already placed. For the
    // window, StatusBar1 has no tab order and ends at index 14, between FileManager (13) and About
    // (15).
    for (const auto* child : ordered) {
        if (child->tabOrder < 0 || child->tabOrder >= static_cast<int>(list.size()))
            continue;
        list.erase(std::find(list.begin(), list.end(), child));
        list.insert(list.begin() + child->tabOrder, child);
    }
    std::vector<std::string> names;
    for (const auto* child : list)
        names.emplace_back(child->name);
    return names;
}

namespace {
// The result is dereferenced without an end check, so the name must be in the table; walk only
// passes names that childrenInTabOrder took from it.
const ControlDescription& describe(const std::string& name)
{
    return *std::find_if(MainWindowControls.begin(), MainWindowControls.end(),
                         [&](const auto& control) { return name == control.name; });
}

void walk(const std::string& parent, std::vector<std::string>& order)
{
    for (const auto& name : childrenInTabOrder(parent)) {
        // Group boxes are not tab stops but are still walked into, so About is skipped while Memo3
        // inside it is added.
        if (isTabStop(describe(name).controlClass))
            order.push_back(name);
        walk(name, order);
    }
}
}  // namespace

std::vector<std::string> keyboardOrder()
{
    std::vector<std::string> order;
    walk("", order);
    return order;
}

std::string enclosingGroupBox(const std::string& name)
{
    const auto described = std::find_if(MainWindowControls.begin(), MainWindowControls.end(),
                                        [&](const auto& control) { return name == control.name; });
    if (described == MainWindowControls.end())
        return "";
    const ControlDescription& control = *described;
    if (control.parent[0])
        return control.parent;
    auto inside = [](const ControlDescription& inner, const ControlDescription& outer) {
        return inner.left >= outer.left && inner.top >= outer.top &&
               inner.left + inner.width <= outer.left + outer.width &&
               inner.top + inner.height <= outer.top + outer.height;
    };
    const ControlDescription* innermost = nullptr;
    for (const auto& box : MainWindowControls) {
        // Only top-level group boxes containing the control count, and a later box inside the
        // current pick replaces it. Memo1 lies in GroupBox1 and in DBoyPath, which lies within
        // GroupBox1, so DBoyPath wins.
        if (box.controlClass != ControlClass::GroupBox || box.parent[0] || &box == &control || !inside(control, box))
            continue;
        if (!innermost || inside(box, *innermost))
            innermost = &box;
    }
    return innermost ? innermost->name : "";
}

std::vector<std::string> groupMembers(const std::string& group)
{
    std::vector<std::string> members;
    for (const auto& control : MainWindowControls) {
        // groupMembers("GroupBox1") gives GameboyRoms and DBoyPath, while Memo1 goes to DBoyPath
        // instead. Each call rescans the whole table once per control.
        if (enclosingGroupBox(control.name) == group)
            members.emplace_back(control.name);
    }
    return members;
}

}  // namespace qmel
