const XML = `<node><interface name="org.sorvanel.TestUser">
  <method name="ActivateWindow"><arg type="s" direction="in" name="title"/><arg type="b" direction="out"/></method>
  <method name="PressKeys"><arg type="au" direction="in" name="keyvals"/></method>
  <method name="Screenshot"><arg type="s" direction="in" name="path"/><arg type="b" direction="out"/></method>
  <method name="Windows"><arg type="a(ssibbbbiiii)" direction="out" name="windows"/></method>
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

    // Every window as the user sees the screen, from the bottom up (the order the stage paints
    // them in, whatever the window manager's own stack says): its X window id where it has one
    // ("0x..."), title, pid, whether it bypasses the window manager, is minimised, has the
    // keyboard and shows, and its frame.
    Windows() {
        const found = [];
        const walk = actor => {
            for (const child of actor.get_children()) {
                if (child instanceof Meta.WindowActor)
                    found.push(child);
                walk(child);
            }
        };
        walk(global.stage);
        return found.map(actor => {
            const win = actor.get_meta_window();
            const frame = win.get_frame_rect();
            return [win.get_description() || '', win.get_title() || '', win.get_pid(), win.is_override_redirect(),
                win.minimized, win === global.display.focus_window, actor.visible && !win.minimized,
                frame.x, frame.y, frame.width, frame.height];
        });
    }

    // The whole screen as the user sees it, into a PNG file: the X server of XWayland shows
    // only its own windows.
    ScreenshotAsync([path], invocation) {
        try {
            const stream = Gio.File.new_for_path(path).replace(null, false, Gio.FileCreateFlags.NONE, null);
            new Shell.Screenshot().screenshot(false, stream, (shooter, result) => {
                let done = false;
                try {
                    shooter.screenshot_finish(result);
                    done = true;
                } catch (e) {
                    logError(e, 'stand-in: no screenshot');
                }
                stream.close(null);
                invocation.return_value(new GLib.Variant('(b)', [done]));
            });
        } catch (e) {
            logError(e, 'stand-in: no screenshot');
            invocation.return_value(new GLib.Variant('(b)', [false]));
        }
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
