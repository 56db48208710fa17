// Test only: stands in for the user in the headless shell of the tests. Brings a window
// forward the way a click in the dash does, and types keys through a virtual keyboard of the
// compositor, so they take the path real keys take.
import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

