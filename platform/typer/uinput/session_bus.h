// The session bus, as the uinput typer asks the desktop over it
// (shell_round_trip.h, kwin_input_devices.h): one connection, shared by
// whatever asks through it later, and another program's property.
#pragma once

#include <gio/gio.h>

#include <memory>

namespace drev {

using BusConnection = std::shared_ptr<GDBusConnection>;

// None where there is no session bus.
BusConnection SessionBus();

// The value of a property of another program's object, asked in a call
// of its own that waits at most a second and starts nothing; nullptr when
// it does not answer. The caller unrefs the value.
GVariant* PropertyOf(GDBusConnection* bus, const char* name, const char* path, const char* interface,
                     const char* property);

}  // namespace drev
