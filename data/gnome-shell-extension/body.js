// Sorvanel's side inside GNOME Shell: lists the application windows for the program, hides,
// shows, activates and closes them on its orders, keeps its shields on top with the keyboard
// and passes it the thought hot key. It takes orders only from the program's own bus name and
// gives back what it hid once the program is gone for longer than its guard needs.
//
// The shell's import form (modules or the older imports) is put around this text when the
// program installs it, so this part names only Gio, GLib, Meta, Shell and Main.

const EXTENSION_VERSION = @EXTENSION_VERSION@;
const PROGRAM_BUS_NAME = 'org.sorvanel.Quenlow';
const OBJECT_PATH = '/org/sorvanel/Shell';
const INTERFACE_NAME = 'org.sorvanel.Shell1';
// The guard looks every 3 s and the program needs a moment to start: past this, it is gone.
const PROGRAM_GONE_MS = 15000;
// The thought hot key: Control+Alt and the key at the T position.
const HOT_KEY = '<Control><Alt>t';

const INTERFACE_XML = `<node>
  <interface name="${INTERFACE_NAME}">
    <method name="Hello">
      <arg type="s" direction="in" name="programVersion"/>
      <arg type="u" direction="out" name="extensionVersion"/>
      <arg type="s" direction="out" name="shellVersion"/>
    </method>
    <method name="ListWindows">
      <arg type="a(tssisiibbsb)" direction="out" name="windows"/>
    </method>
    <method name="Minimize"><arg type="t" direction="in" name="id"/><arg type="b" direction="out" name="done"/></method>
    <method name="Unminimize"><arg type="t" direction="in" name="id"/><arg type="b" direction="out" name="done"/></method>
    <method name="Activate"><arg type="t" direction="in" name="id"/><arg type="b" direction="out" name="done"/></method>
    <method name="Close"><arg type="t" direction="in" name="id"/><arg type="b" direction="out" name="done"/></method>
    <signal name="WindowsChanged"/>
    <signal name="FocusChanged"><arg type="t" name="id"/></signal>
    <signal name="WindowAdded"><arg type="t" name="id"/></signal>
    <signal name="ActivationRequested"><arg type="t" name="id"/></signal>
    <signal name="HotKeyPressed"><arg type="u" name="time"/></signal>
  </interface>
</node>`;

function windowKind(win) {
    switch (win.get_window_type()) {
    case Meta.WindowType.NORMAL: return 'normal';
    case Meta.WindowType.DIALOG:
    case Meta.WindowType.MODAL_DIALOG: return 'dialog';
    default: return 'other';
    }
}

// The application's own id: the GTK application id or the sandbox's; the program matches the
// window class against the desktop entries itself.
function appIdOf(win) {
    return win.get_gtk_application_id() || win.get_sandboxed_app_id() || '';
}

class SorvanelShell {
    constructor() {
        this._hotKeyAction = Meta.KeyBindingAction.NONE;
        this._ownerName = null;
        this._programPid = 0;
        this._hidden = new Set();
        this._signals = [];
        this._goneTimer = 0;
        this._watch = 0;
        this._exported = null;
        this._shieldsRaised = false;
    }

    enable() {
        this._exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._exported.export(Gio.DBus.session, OBJECT_PATH);
        this._watch = Gio.bus_watch_name(Gio.BusType.SESSION, PROGRAM_BUS_NAME, Gio.BusNameWatcherFlags.NONE,
            (connection, name, owner) => this._programAppeared(owner),
            () => this._programVanished());
        const display = global.display;
        this._connect(display, 'window-created', (d, win) => this._windowCreated(win));
        this._connect(display, 'notify::focus-window', () => this._focusChanged());
        this._connect(display, 'window-demands-attention', (d, win) => this._activationRequested(win));
        this._connect(display, 'window-marked-urgent', (d, win) => this._activationRequested(win));
        this._connect(global.window_manager, 'minimize', () => this._emit('WindowsChanged', null));
        this._connect(global.window_manager, 'unminimize', () => this._emit('WindowsChanged', null));
        this._grabHotKey();
    }

    disable() {
        if (this._hotKeyAction !== Meta.KeyBindingAction.NONE)
            global.display.ungrab_accelerator(this._hotKeyAction);
        this._hotKeyAction = Meta.KeyBindingAction.NONE;
        for (const [object, id] of this._signals)
            object.disconnect(id);
        this._signals = [];
        if (this._watch)
            Gio.bus_unwatch_name(this._watch);
        this._watch = 0;
        this._stopGoneTimer();
        this._showHidden();
        if (this._exported)
            this._exported.unexport();
        this._exported = null;
    }

    _connect(object, signal, callback) {
        this._signals.push([object, object.connect(signal, callback)]);
    }

    _grabHotKey() {
        const action = global.display.grab_accelerator(HOT_KEY, Meta.KeyBindingFlags.IGNORE_AUTOREPEAT);
        if (action === Meta.KeyBindingAction.NONE) {
            log('Sorvanel: the desktop already holds the thought hot key');
            return;
        }
        this._hotKeyAction = action;
        Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action),
            Shell.ActionMode.NORMAL | Shell.ActionMode.OVERVIEW | Shell.ActionMode.POPUP);
        this._connect(global.display, 'accelerator-activated', (d, pressed, device, timestamp) => {
            if (pressed === this._hotKeyAction)
                this._emit('HotKeyPressed', new GLib.Variant('(u)', [timestamp]));
        });
    }

    // ---- the program on the bus

    _programAppeared(owner) {
        this._ownerName = owner;
        this._programPid = 0;
        this._stopGoneTimer();
        Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
            'GetConnectionUnixProcessID', new GLib.Variant('(s)', [owner]), new GLib.VariantType('(u)'),
            Gio.DBusCallFlags.NONE, -1, null, (connection, result) => {
                try {
                    const [pid] = connection.call_finish(result).deepUnpack();
                    if (this._ownerName === owner)
                        this._programPid = pid;
                    this._raiseShields();
                } catch (e) {
                    logError(e, 'Sorvanel: the program has no process id');
                }
            });
    }

    _programVanished() {
        this._ownerName = null;
        this._programPid = 0;
        this._stopGoneTimer();
        if (this._hidden.size === 0)
            return;
        this._goneTimer = GLib.timeout_add(GLib.PRIORITY_DEFAULT, PROGRAM_GONE_MS, () => {
            this._goneTimer = 0;
            this._showHidden();
            return GLib.SOURCE_REMOVE;
        });
    }

    _stopGoneTimer() {
        if (this._goneTimer)
            GLib.source_remove(this._goneTimer);
        this._goneTimer = 0;
    }

    _showHidden() {
        for (const win of this._windows()) {
            if (this._hidden.has(win.get_id()) && win.minimized)
                win.unminimize();
        }
        this._hidden.clear();
    }

    // Orders come only from the unique name that owns the program's name right now.
    _fromProgram(invocation) {
        if (this._ownerName && invocation.get_sender() === this._ownerName)
            return true;
        invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied',
            'Only Sorvanel may use this interface');
        return false;
    }

    _emit(name, parameters) {
        if (!this._ownerName)
            return;
        try {
            // Addressed to the program alone: nobody else on the bus hears of the windows.
            Gio.DBus.session.emit_signal(this._ownerName, OBJECT_PATH, INTERFACE_NAME, name, parameters);
        } catch (e) {
            logError(e, 'Sorvanel: a signal could not be sent');
        }
    }

    // ---- windows

    _windows() {
        return global.display.list_all_windows();
    }

    _isShield(win) {
        if (!this._programPid || !win.is_override_redirect() || win.get_pid() !== this._programPid)
            return false;
        const monitor = win.get_monitor();
        if (monitor < 0)
            return false;
        const area = global.display.get_monitor_geometry(monitor);
        const frame = win.get_frame_rect();
        return frame.x <= area.x && frame.y <= area.y && frame.x + frame.width >= area.x + area.width
            && frame.y + frame.height >= area.y + area.height;
    }

    _counts(win) {
        return !win.is_override_redirect() && win.get_window_type() !== Meta.WindowType.DESKTOP
            && win.get_window_type() !== Meta.WindowType.DOCK;
    }

    _find(id) {
        return this._windows().find(w => w.get_id() === id && this._counts(w)) || null;
    }

    _describe(win) {
        const workspace = win.is_on_all_workspaces() ? -1 : (win.get_workspace()?.index() ?? -1);
        return [win.get_id(), appIdOf(win), win.get_wm_class() || '', win.get_pid(), win.get_title() || '',
            workspace, win.get_monitor(), win.minimized, win.has_focus(), windowKind(win), win.is_skip_taskbar()];
    }

    _windowCreated(win) {
        if (this._isShield(win) || win.is_override_redirect()) {
            // A shield's size is set a moment after it maps.
            const id = win.connect('shown', () => {
                win.disconnect(id);
                this._raiseShields();
            });
            this._raiseShields();
            return;
        }
        if (!this._counts(win))
            return;
        // Its application and title are known once it is shown.
        const id = win.connect('shown', () => {
            win.disconnect(id);
            this._emit('WindowAdded', new GLib.Variant('(t)', [win.get_id()]));
        });
    }

    _focusChanged() {
        const win = global.display.focus_window;
        if (win && this._isShield(win))
            return;
        if (this._raiseShields())
            return;
        this._emit('FocusChanged', new GLib.Variant('(t)', [win && this._counts(win) ? win.get_id() : 0]));
    }

    _activationRequested(win) {
        if (win && this._counts(win))
            this._emit('ActivationRequested', new GLib.Variant('(t)', [win.get_id()]));
    }

    // Every shield of the program above the shell's own layers, and one of them holding the
    // keyboard. Returns whether one is up.
    _raiseShields() {
        const shields = this._windows().filter(w => this._isShield(w));
        if (shields.length === 0)
            return false;
        const group = global.top_window_group;
        const parent = group.get_parent();
        if (parent)
            parent.set_child_above_sibling(group, null);
        for (const win of shields) {
            const actor = win.get_compositor_private();
            if (actor && actor.get_parent())
                actor.get_parent().set_child_above_sibling(actor, null);
        }
        // The shell does not focus windows that bypass it; it is asked to, so the keys reach
        // XWayland, where the shield holds the keyboard.
        const focused = global.display.focus_window;
        if (!focused || !shields.includes(focused)) {
            const primary = global.display.get_primary_monitor();
            const shield = shields.find(w => w.get_monitor() === primary) || shields[0];
            // GNOME 46 and later dropped the frame argument: the function says what it takes.
            if (global.display.set_input_focus.length === 2)
                global.display.set_input_focus(shield, global.get_current_time());
            else
                global.display.set_input_focus(shield, false, global.get_current_time());
        }
        return true;
    }

    // ---- the interface

    HelloAsync(parameters, invocation) {
        if (!this._fromProgram(invocation))
            return;
        invocation.return_value(new GLib.Variant('(us)', [EXTENSION_VERSION, Config.PACKAGE_VERSION]));
    }

    ListWindowsAsync(parameters, invocation) {
        if (!this._fromProgram(invocation))
            return;
        const list = this._windows().filter(w => this._counts(w)).map(w => this._describe(w));
        invocation.return_value(new GLib.Variant('(a(tssisiibbsb))', [list]));
    }

    MinimizeAsync([id], invocation) {
        if (!this._fromProgram(invocation))
            return;
        const win = this._find(id);
        if (win && win.can_minimize()) {
            win.minimize();
            this._hidden.add(id);
        }
        invocation.return_value(new GLib.Variant('(b)', [!!win && win.minimized]));
    }

    UnminimizeAsync([id], invocation) {
        if (!this._fromProgram(invocation))
            return;
        const win = this._find(id);
        this._hidden.delete(id);
        if (win && win.minimized)
            win.unminimize();
        invocation.return_value(new GLib.Variant('(b)', [!!win]));
    }

    ActivateAsync([id], invocation) {
        if (!this._fromProgram(invocation))
            return;
        const win = this._find(id);
        this._hidden.delete(id);
        if (win)
            Main.activateWindow(win);
        invocation.return_value(new GLib.Variant('(b)', [!!win]));
    }

    CloseAsync([id], invocation) {
        if (!this._fromProgram(invocation))
            return;
        const win = this._find(id);
        if (win)
            win.delete(global.get_current_time());
        invocation.return_value(new GLib.Variant('(b)', [!!win]));
    }
}
