/*
 * Interprets property values already read, without talking to the server. `windowStatesOf` derives
 * a window's kind, flags and visibility facts, `appKeyOf` picks a grouping key and `wmClassOf`
 * splits the class property.
 */
#include "platform/x11/window_states.h"

#include <xcb/xcb_icccm.h>

namespace platform {

namespace {

std::optional<WindowKind> kindOfType(quint32 t, const WindowStateAtoms &a)
{
    if (t == a.typeNormal)
        return WindowKind::normal;
    if (t == a.typeDialog)
        return WindowKind::dialog;
    if (t == a.typeDesktop)
        return WindowKind::desktop;
    if (t == a.typeDock)
        return WindowKind::dock;
    if (t == a.typeNotification)
        return WindowKind::notification;
    if (t == a.typeUtility || t == a.typeToolbar || t == a.typeMenu || t == a.typeSplash)
        return WindowKind::other;
    // No value, rather than `other`, lets the caller go on to the next type in the list.
    return std::nullopt;
}

} // namespace

WindowStates windowStatesOf(const WindowStateValues &values, const WindowStateAtoms &atoms)
{
    WindowStates s;
    const bool transient = !values.transientFor.isEmpty();
    // The fallback is set first and stands unless a known type replaces it: [unknown, dock] gives
    // dock, while [unknown] on a transient window gives dialog.
    s.kind = transient ? WindowKind::dialog : WindowKind::normal;
    for (quint32 t : values.types) {
        if (const std::optional<WindowKind> kind = kindOfType(t, atoms)) {
            s.kind = *kind;
            break;
        }
    }
    s.skipTaskbar = values.states.contains(atoms.stateSkipTaskbar);
    s.transientFor = transient ? values.transientFor.first() : 0;
    s.states = values.states;
    s.facts.netHidden = values.states.contains(atoms.stateHidden);
    if (!values.wmState.isEmpty()) {
        switch (values.wmState.first()) {
        case XCB_ICCCM_WM_STATE_WITHDRAWN: s.facts.wmState = WindowHiddenFacts::WmState::withdrawn; break;
        case XCB_ICCCM_WM_STATE_NORMAL: s.facts.wmState = WindowHiddenFacts::WmState::normal; break;
        case XCB_ICCCM_WM_STATE_ICONIC: s.facts.wmState = WindowHiddenFacts::WmState::iconic; break;
        // An unrecognised number leaves the state unset, as if the property were missing.
        default: break;
        }
    }
    s.facts.desktop = values.desktop.isEmpty() ? std::nullopt : std::optional<quint32>(values.desktop.first());
    s.minimisable = !values.actions || values.actions->contains(atoms.actionMinimize);
    return s;
}

qint32 appKeyOf(quint32 window, qint32 pid, quint32 leader)
{
    if (pid > 0)
        return pid;
    // Clearing the top bit keeps the number within a positive qint32 before it is negated: leader
    // 0x01400003 gives -20971523.
    if (leader != 0)
        return -qint32(leader & 0x7fffffff);
    return -qint32(window & 0x7fffffff);
}

std::pair<QString, QString> wmClassOf(const QByteArray &bytes)
{
    // `xterm\0XTerm\0` splits into `xterm`, `XTerm` and an empty tail, which is ignored. A missing
    // part becomes an empty string.
    const QList<QByteArray> parts = bytes.split('\0');
    return {QString::fromUtf8(parts.value(0)), QString::fromUtf8(parts.value(1))};
}

} // namespace platform
