'use strict';
const {Gio, GLib, Meta, Shell} = imports.gi;
const Main = imports.ui.main;
const Config = imports.misc.config;

