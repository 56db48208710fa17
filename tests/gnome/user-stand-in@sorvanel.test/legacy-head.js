'use strict';
// Test only: stands in for the user in the headless shell of the tests. Brings a window
// forward the way a click in the dash does, and types keys through a virtual keyboard of the
// compositor, so they take the path real keys take.
const {Clutter, Gio, GLib, Meta, Shell} = imports.gi;
const Main = imports.ui.main;

