"""Stand-ins for the system bus services a desktop session has, for the soak benchmark:
logind's manager (Inhibit hands out a pipe's write end as logind does, PrepareForSleep is
sent on command) and NetworkManager's reachability (State and Connectivity, announced with
PropertiesChanged). Commands, one per line on standard input: sleep, wake, offline, online.
The bus is the one DBUS_SYSTEM_BUS_ADDRESS names (a private daemon of the soak).
"""

import os
import sys
import threading

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NM_IFACE = "org.freedesktop.NetworkManager"
NM_CONNECTED_GLOBAL, NM_DISCONNECTED = 70, 20
NM_CONNECTIVITY_FULL, NM_CONNECTIVITY_NONE = 4, 1


class Logind(dbus.service.Object):
    def __init__(self, bus):
        self.name = dbus.service.BusName("org.freedesktop.login1", bus)
        super().__init__(bus, "/org/freedesktop/login1")
        self.locks = []

    @dbus.service.method("org.freedesktop.login1.Manager", in_signature="ssss",
                         out_signature="h")
    def Inhibit(self, what, who, why, mode):
        r, w = os.pipe()
        self.locks.append(r)
        fd = dbus.types.UnixFd(w)
        os.close(w)
        return fd

    @dbus.service.signal("org.freedesktop.login1.Manager", signature="b")
    def PrepareForSleep(self, start):
        pass


class NetworkManager(dbus.service.Object):
    def __init__(self, bus):
        self.name = dbus.service.BusName(NM_IFACE, bus)
        super().__init__(bus, "/org/freedesktop/NetworkManager")
        self.props = {"State": dbus.UInt32(NM_CONNECTED_GLOBAL),
                      "Connectivity": dbus.UInt32(NM_CONNECTIVITY_FULL),
                      "Metered": dbus.UInt32(4),
                      "PrimaryConnection": dbus.ObjectPath("/")}

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, iface, name):
        return self.props[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, iface):
        return self.props

    @dbus.service.signal(dbus.PROPERTIES_IFACE, signature="sa{sv}as")
    def PropertiesChanged(self, iface, changed, invalidated):
        pass

    def set_online(self, online):
        self.props["State"] = dbus.UInt32(NM_CONNECTED_GLOBAL if online else NM_DISCONNECTED)
        self.props["Connectivity"] = dbus.UInt32(
            NM_CONNECTIVITY_FULL if online else NM_CONNECTIVITY_NONE)
        self.PropertiesChanged(NM_IFACE, {k: self.props[k] for k in ("State", "Connectivity")},
                               [])


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    logind = Logind(bus)
    nm = NetworkManager(bus)
    loop = GLib.MainLoop()

    def command(line):
        line = line.strip()
        if line == "sleep":
            logind.PrepareForSleep(True)
        elif line == "wake":
            logind.PrepareForSleep(False)
        elif line in ("offline", "online"):
            nm.set_online(line == "online")
        return False

    def read():
        for line in sys.stdin:
            GLib.idle_add(command, line)
        GLib.idle_add(loop.quit)

    threading.Thread(target=read, daemon=True).start()
    print("ready", flush=True)
    loop.run()


if __name__ == "__main__":
    main()
