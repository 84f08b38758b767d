#include "audio/output/realtime_thread.hpp"

#include <gio/gio.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>

namespace sonitap::audio {
namespace {

constexpr char kName[] = "org.freedesktop.RealtimeKit1";
constexpr char kPath[] = "/org/freedesktop/RealtimeKit1";
constexpr int kTimeoutMs = 500;

GVariant* property(GDBusConnection* bus, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(bus, kName, kPath, "org.freedesktop.DBus.Properties", "Get",
                                                g_variant_new("(ss)", kName, name), G_VARIANT_TYPE("(v)"),
                                                G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr);
  if (!reply) return nullptr;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  return value;
}

std::int64_t integer_property(GDBusConnection* bus, const char* name, std::int64_t fallback) {
  GVariant* v = property(bus, name);
  if (!v) return fallback;
  std::int64_t out = fallback;
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT32)) out = g_variant_get_int32(v);
  else if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT64)) out = g_variant_get_int64(v);
  g_variant_unref(v);
  return out;
}

bool through_realtime_kit(pid_t tid, int priority) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
  if (!bus) return false;
  // RealtimeKit only serves processes that bound their real-time CPU time, so a runaway
  // thread cannot freeze the desktop.
  const std::int64_t max_priority = integer_property(bus, "MaxRealtimePriority", 0);
  const std::int64_t rttime = integer_property(bus, "RTTimeUSecMax", 200000);
  bool ok = max_priority > 0;
  if (ok) {
    rlimit limit{static_cast<rlim_t>(rttime), static_cast<rlim_t>(rttime)};
    rlimit current{};
    if (getrlimit(RLIMIT_RTTIME, &current) == 0 && current.rlim_max != RLIM_INFINITY && current.rlim_max < limit.rlim_max)
      limit.rlim_max = limit.rlim_cur = current.rlim_max;
    ok = setrlimit(RLIMIT_RTTIME, &limit) == 0;
  }
  if (ok) {
    const auto granted = static_cast<std::uint32_t>(std::min<std::int64_t>(priority, max_priority));
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kName, kPath, kName, "MakeThreadRealtime", g_variant_new("(tu)", static_cast<guint64>(tid), granted),
        nullptr, G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr);
    ok = reply != nullptr;
    if (reply) g_variant_unref(reply);
  }
  g_object_unref(bus);
  return ok;
}

}  // namespace

bool make_thread_realtime(pid_t tid, int priority) {
  sched_param p{};
  p.sched_priority = priority;
  if (sched_setscheduler(tid, SCHED_FIFO | SCHED_RESET_ON_FORK, &p) == 0) return true;
  return through_realtime_kit(tid, priority);
}

}  // namespace sonitap::audio
