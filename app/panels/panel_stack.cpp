#include "app/panels/panel_stack.h"

PanelStack &PanelStack::shared()
{
    static PanelStack stack;
    return stack;
}
