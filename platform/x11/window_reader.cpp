/*
 * Turns the properties of many windows into plain values in two passes: the first queues the
 * requests for all windows, the second takes the answers by the same index. `firstLook` gathers
 * identity, process and state for windows not seen before, while `states` rereads the state
 * properties alone; both share StateReads and StateAnswers. The values leave here uninterpreted,
 * and `stateAtoms` supplies the numbers needed to make sense of them. Taking an answer inside the
 * first pass would bring back one wait on the server per window.
 */
#include "platform/x11/window_reader.h"

#include "platform/linux/process_files.h"
#include "platform/x11/property_read.h"
#include "platform/x11/xcb_reply.h"

#include <tuple>
#include <vector>
#include <xcb/res.h>

namespace platform {

namespace {

// The reads of the properties that say what a window is and how it shows.
struct StateReads {
    PropertyRead type, state, wmState, transient, desktop, actions;

    // Constructing this sends six requests and waits for none. The last argument caps the values
    // read, so a window with more than 64 states yields its first 64. WM_STATE has its own name as
    // its type, which is why that atom is passed twice.
    StateReads(const WorkspaceConnection &conn, xcb_window_t w)
        : type(conn.c, w, conn.ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 32),
          state(conn.c, w, conn.ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 64),
          wmState(conn.c, w, conn.atoms.wmState, conn.atoms.wmState, 2),
          transient(conn.c, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1),
          desktop(conn.c, w, conn.ewmh._NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 1),
          actions(conn.c, w, conn.ewmh._NET_WM_ALLOWED_ACTIONS, XCB_ATOM_ATOM, 64)
    {}
};

// Takes the six answers out of a StateReads, waiting for the server where needed. An answer can be
// taken once, so a second StateAnswers built from the same reads would hold nothing.
struct StateAnswers {
    PropertyValue type, state, wmState, transient, desktop, actions;

    explicit StateAnswers(StateReads &r)
        : type(r.type.answer()), state(r.state.answer()), wmState(r.wmState.answer()), transient(r.transient.answer()),
          desktop(r.desktop.answer()), actions(r.actions.answer())
    {}

    WindowStateValues values() const
    {
        WindowStateValues v;
        v.types = type.values32();
        v.states = state.values32();
        v.wmState = wmState.values32();
        v.transientFor = transient.values32();
        v.desktop = desktop.values32();
        // An absent list and an empty one mean different things later: without a list the window
        // counts as minimisable, with an empty one it does not. An unset property has format 0 and
        // so leaves `actions` without a value.
        if (actions.answered && actions.format == 32)
            v.actions = actions.values32();
        return v;
    }
};

// The process the server says owns the window; 0 when it cannot say.
qint32 ownerOf(xcb_connection_t *c, xcb_res_query_client_ids_cookie_t cookie)
{
    // Blocks until the reply is in; a failed request gives a null reply and counts as no owner.
    const XcbReply<xcb_res_query_client_ids_reply_t> res(xcb_res_query_client_ids_reply(c, cookie, nullptr));
    if (!res)
        return 0;
    for (auto it = xcb_res_query_client_ids_ids_iterator(res.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        // The id's kind leads each value (a standard-layout first member).
        const auto *kind = reinterpret_cast<const xcb_res_client_id_spec_t *>(it.data);
        // The length is checked before the value is read, since an entry may carry no number at
        // all. The first entry that is of the pid kind and has a value wins.
        if ((kind->mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
            && xcb_res_client_id_value_value_length(it.data) >= 1)
            return qint32(*xcb_res_client_id_value_value(it.data));
    }
    return 0;
}

} // namespace

// Keeps a reference to `conn`, not a copy, so the connection has to outlive the reader.
WindowReader::WindowReader(const WorkspaceConnection &conn, bool askServer, QString hostName)
    : conn_(conn), askServer_(askServer), hostName_(std::move(hostName))
{}

// Gives one entry per window in the order passed in, unreadable windows included, so callers can
// match the results to their list.
QList<WindowReader::FirstLook> WindowReader::firstLook(const QList<xcb_window_t> &windows) const
{
    xcb_connection_t *c = conn_.c;
    struct Reads {
        PropertyRead pid, machine, leader, wmClass, gtk, kde, startup;
        StateReads states;
        xcb_res_query_client_ids_cookie_t res{};
    };
    std::vector<Reads> reads;
    reads.reserve(std::size_t(windows.size()));
    for (xcb_window_t w : windows) {
        reads.push_back(Reads{
            PropertyRead(c, w, conn_.ewmh._NET_WM_PID, XCB_ATOM_CARDINAL, 1),
            PropertyRead(c, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_GET_PROPERTY_TYPE_ANY, 256),
            PropertyRead(c, w, conn_.atoms.wmClientLeader, XCB_ATOM_WINDOW, 1),
            PropertyRead(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 512),
            PropertyRead(c, w, conn_.atoms.gtkApplicationID, XCB_GET_PROPERTY_TYPE_ANY, 256),
            PropertyRead(c, w, conn_.atoms.kdeDesktopFile, XCB_GET_PROPERTY_TYPE_ANY, 512),
            PropertyRead(c, w, conn_.atoms.startupID, XCB_GET_PROPERTY_TYPE_ANY, 256),
            StateReads(conn_, w),
        });
        // The owner question joins the same batch as the properties. Its cookie stays zero when
        // the server is not asked, and must then be neither read nor discarded.
        if (askServer_) {
            xcb_res_client_id_spec_t wanted{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            reads.back().res = xcb_res_query_client_ids_unchecked(c, 1, &wanted);
        }
    }

    QList<FirstLook> out;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        Reads &r = reads[std::size_t(i)];
        const PropertyValue pid = r.pid.answer(), machine = r.machine.answer(), leader = r.leader.answer(),
                            wmClass = r.wmClass.answer(), gtk = r.gtk.answer(), kde = r.kde.answer(),
                            startup = r.startup.answer();
        // Taken before the check for a vanished window, so that no property answer is left pending
        // on the early exit below.
        const StateAnswers states(r.states);
        FirstLook look;
        look.window = windows[i];
        if (!pid.answered && !machine.answered && !leader.answered && !wmClass.answered && !states.type.answered
            && !states.state.answered && !states.wmState.answered && !gtk.answered && !kde.answered
            && !states.transient.answered && !startup.answered) {
            // The owner reply has not been fetched on this path. Discarding it lets xcb drop it on
            // arrival instead of holding it for a reader that never comes.
            if (askServer_)
                xcb_discard_reply(c, r.res.sequence);
            look.unreadable = true;
            out.append(look);
            continue;
        }

        // The server knows which process owns a local client's window. Its answer is used
        // when that process is visible here; a client the server cannot place (over the
        // network) gets no pid at all, whatever it claims.
        bool trustClaim = !askServer_;
        if (askServer_) {
            look.pid = ownerOf(c, r.res);
            // A server in another process namespace gives numbers that mean nothing here;
            // then only the windows' own word is left.
            if (look.pid > 0 && !processExists(look.pid)) {
                // For example, the server says 4120 but no process 4120 exists here: the number is
                // dropped and the window's own claim is tried below. Had the server said 0,
                // `trustClaim` would stay false and the pid would remain 0.
                look.pid = 0;
                trustClaim = true;
            }
        }
        if (trustClaim) {
            // A window's own claim counts only when it says it runs on this machine.
            const QList<uint32_t> pids = pid.values32();
            // The names must match exactly: a window that writes `host.example` is not taken as
            // local when `hostName_` is `host`.
            if (!pids.isEmpty() && machine.text() == hostName_)
                look.pid = qint32(pids.first());
        }
        // Catches a claimed pid whose process has ended; a pid of 0 stays 0 whatever the check
        // says.
        if (!processExists(look.pid))
            look.pid = 0;

        // An unset or mistyped property gives an empty list, which `value` turns into
        // XCB_WINDOW_NONE.
        look.leader = leader.values32().value(0, XCB_WINDOW_NONE);
        look.startupID = startup.text();
        look.hints.gtkApplicationID = gtk.text();
        look.hints.kdeDesktopFile = kde.text();
        std::tie(look.hints.wmClassInstance, look.hints.wmClassClass) = wmClassOf(wmClass.bytes());
        look.states = states.values();
        out.append(look);
    }
    return out;
}

// Keeps the input order and drops no window. One that has gone comes back with empty lists and no
// `actions`, the same as a window that has set nothing, so callers cannot detect a vanished window
// from this result.
QList<std::pair<xcb_window_t, WindowStateValues>> WindowReader::states(const QList<xcb_window_t> &windows) const
{
    std::vector<StateReads> reads;
    reads.reserve(std::size_t(windows.size()));
    for (xcb_window_t w : windows)
        reads.emplace_back(conn_, w);
    QList<std::pair<xcb_window_t, WindowStateValues>> out;
    // The temporary StateAnswers takes one window's answers and is gone after its values are
    // copied out.
    for (qsizetype i = 0; i < windows.size(); ++i)
        out.append({windows[i], StateAnswers(reads[std::size_t(i)]).values()});
    return out;
}

// Copies the atoms out as plain numbers, so that windowStatesOf can work without a connection.
WindowStateAtoms WindowReader::stateAtoms() const
{
    const xcb_ewmh_connection_t &e = conn_.ewmh;
    WindowStateAtoms a;
    a.typeNormal = e._NET_WM_WINDOW_TYPE_NORMAL;
    a.typeDialog = e._NET_WM_WINDOW_TYPE_DIALOG;
    a.typeDesktop = e._NET_WM_WINDOW_TYPE_DESKTOP;
    a.typeDock = e._NET_WM_WINDOW_TYPE_DOCK;
    a.typeNotification = e._NET_WM_WINDOW_TYPE_NOTIFICATION;
    a.typeUtility = e._NET_WM_WINDOW_TYPE_UTILITY;
    a.typeToolbar = e._NET_WM_WINDOW_TYPE_TOOLBAR;
    a.typeMenu = e._NET_WM_WINDOW_TYPE_MENU;
    a.typeSplash = e._NET_WM_WINDOW_TYPE_SPLASH;
    a.stateSkipTaskbar = e._NET_WM_STATE_SKIP_TASKBAR;
    a.stateHidden = e._NET_WM_STATE_HIDDEN;
    a.actionMinimize = e._NET_WM_ACTION_MINIMIZE;
    return a;
}

} // namespace platform
