'use strict';
// Test only: stands in for the user in the headless shell of the tests. Brings a window
// forward the way a click in the dash does, and types keys through a virtual keyboard of the
// compositor, so they take the path real keys take.
const {Clutter, Gio, GLib} = imports.gi;
const Main = imports.ui.main;

const XML = `<node><interface name="org.sorvanel.TestUser">
  <method name="ActivateWindow"><arg type="s" direction="in" name="title"/><arg type="b" direction="out"/></method>
  <method name="PressKeys"><arg type="au" direction="in" name="keyvals"/></method>
</interface></node>`;

class StandIn {
    ActivateWindow(title) {
        const win = global.display.list_all_windows().find(w => w.get_title() === title);
        if (!win)
            return false;
        Main.activateWindow(win);
        return true;
    }

    // Presses the keys in order, holding each until all are down, then lets go in reverse.
    PressKeys(keyvals) {
        const time = () => GLib.get_monotonic_time();
        for (const k of keyvals)
            this._keyboard.notify_keyval(time(), k, Clutter.KeyState.PRESSED);
        for (const k of [...keyvals].reverse())
            this._keyboard.notify_keyval(time(), k, Clutter.KeyState.RELEASED);
    }

    enable() {
        const seat = Clutter.get_default_backend().get_default_seat();
        this._keyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
        // The seat offers clients a keyboard only once one has been used: the first key
        // would be lost.
        this.PressKeys([0xffe1]);
        this._exported = Gio.DBusExportedObject.wrapJSObject(XML, this);
        this._exported.export(Gio.DBus.session, '/org/sorvanel/TestUser');
    }

    disable() {
        this._exported.unexport();
        this._keyboard = null;
    }
}

function init() {
    return new StandIn();
}
