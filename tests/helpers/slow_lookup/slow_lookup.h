#pragma once

// A name lookup that takes as long as a test wants. A test program linked with this library
// has every getaddrinfo() of the process (libcurl's resolver threads included) pass through
// it: one host name chosen by the test is held, the rest go to the system's lookup.
extern "C" {

// Holds every lookup of `host` for `milliseconds`, or until released, after which it fails
// as an unknown name. An empty host holds none.
void slowLookupHold(const char *host, int milliseconds);
// Lets every held lookup go at once.
void slowLookupRelease();
// Lookups being held right now.
int slowLookupsHeld();
}
