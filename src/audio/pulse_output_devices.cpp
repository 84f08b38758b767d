// The output's sinks and the user's choice of one. Everything here runs on the output's
// thread (libpulse callbacks) or with the loop's lock held; none of it is on the render path.
#include <pulse/pulseaudio.h>

#include "audio/pulse_output.hpp"

namespace sonitap::audio {

void PulseOutput::choose_device(std::string name) {
  if (!loop_) {
    devices_.chosen = std::move(name);
    devices_.chosen_description.clear();
    return;
  }
  pa_threaded_mainloop_lock(loop_);
  if (devices_.chosen != name) {
    devices_.chosen = std::move(name);
    devices_.chosen_description.clear();
    remember_chosen_description(devices_);
    // A move, not a new stream: the sound stops only for as long as the server takes.
    follow_choice();
    tell_devices();
  }
  pa_threaded_mainloop_unlock(loop_);
}

OutputDevices PulseOutput::devices() const {
  if (!loop_) return devices_;
  pa_threaded_mainloop_lock(loop_);
  OutputDevices copy = devices_;
  pa_threaded_mainloop_unlock(loop_);
  return copy;
}

// Called with the context ready and the loop locked, before the stream connects: the first
// listing is waited for, so the stream connects straight to the chosen device when it is there.
void PulseOutput::watch_devices() {
  pa_context_set_subscribe_callback(context_, &PulseOutput::on_server_event, this);
  const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
  if (pa_operation* op = pa_context_subscribe(context_, mask, nullptr, nullptr)) pa_operation_unref(op);
  if (pa_operation* op = pa_context_get_server_info(context_, &PulseOutput::on_server_info, this)) pa_operation_unref(op);
  list_devices();
  while (listing_under_way_ && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) pa_threaded_mainloop_wait(loop_);
}

void PulseOutput::list_devices() {
  if (listing_under_way_) {
    list_again_ = true;  // the one under way may have missed the change
    return;
  }
  listing_.clear();
  pa_operation* op = pa_context_get_sink_info_list(context_, &PulseOutput::on_sink_info, this);
  listing_under_way_ = op != nullptr;
  if (op) pa_operation_unref(op);
}

void PulseOutput::on_server_event(pa_context*, pa_subscription_event_type_t type, std::uint32_t, void* self) {
  auto* me = static_cast<PulseOutput*>(self);
  const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  // A sink's "change" comes with every volume or state change (each first key after a rest):
  // only arrivals and departures change the list.
  if (facility == PA_SUBSCRIPTION_EVENT_SINK && kind != PA_SUBSCRIPTION_EVENT_CHANGE) me->list_devices();
  if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
    if (pa_operation* op = pa_context_get_server_info(me->context_, &PulseOutput::on_server_info, me))
      pa_operation_unref(op);
  }
}

void PulseOutput::on_server_info(pa_context*, const pa_server_info* info, void* self) {
  auto* me = static_cast<PulseOutput*>(self);
  const std::string now = info && info->default_sink_name ? info->default_sink_name : "";
  if (now == me->default_device_) return;
  me->default_device_ = now;
  me->follow_choice();
}

void PulseOutput::on_sink_info(pa_context*, const pa_sink_info* info, int eol, void* self) {
  auto* me = static_cast<PulseOutput*>(self);
  if (eol == 0 && info) {
    me->listing_.push_back({info->name ? info->name : "", info->description ? info->description : ""});
    return;
  }
  me->listing_under_way_ = false;
  if (eol > 0) {
    me->devices_.devices = std::move(me->listing_);
    me->devices_.listed = true;
    remember_chosen_description(me->devices_);
  }
  me->listing_.clear();
  if (me->list_again_) {
    me->list_again_ = false;
    me->list_devices();
  }
  me->follow_choice();
  me->tell_devices();
  pa_threaded_mainloop_signal(me->loop_, 0);
}

// Puts the stream where the choice says: the chosen device while the server has it, else
// the default (where the server itself moves a stream whose device went away, if it does
// not end it instead; an ended stream fails the output, which starts again on the default).
void PulseOutput::follow_choice() {
  if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  std::string want(device_to_use(devices_.devices, devices_.chosen));
  if (want.empty()) want = default_device_;
  const char* now = pa_stream_get_device_name(stream_);
  if (want.empty() || (now && want == now) || want == moving_to_) return;
  moving_to_ = want;
  if (pa_operation* op = pa_context_move_sink_input_by_name(context_, pa_stream_get_index(stream_), want.c_str(),
                                                            &PulseOutput::on_move_done, this))
    pa_operation_unref(op);
  else
    moving_to_.clear();
}

void PulseOutput::on_move_done(pa_context*, int, void* self) {
  // A refused move leaves the stream where it is; the next change of the list tries again.
  static_cast<PulseOutput*>(self)->moving_to_.clear();
}

void PulseOutput::on_moved(pa_stream* s, void* self) {
  auto* me = static_cast<PulseOutput*>(self);
  const char* now = pa_stream_get_device_name(s);
  me->devices_.playing = now ? now : "";
  me->tell_devices();
}

void PulseOutput::tell_devices() {
  if (stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY) {
    const char* now = pa_stream_get_device_name(stream_);
    devices_.playing = now ? now : "";
  }
  if (devices_ == told_) return;
  told_ = devices_;
  if (on_devices_) on_devices_(devices_);
}

// The server's facts go with the connection; the choice stays.
void PulseOutput::forget_devices() {
  if (context_) pa_context_set_subscribe_callback(context_, nullptr, nullptr);
  if (stream_) pa_stream_set_moved_callback(stream_, nullptr, nullptr);
  devices_.listed = false;
  devices_.devices.clear();
  devices_.playing.clear();
  told_ = OutputDevices{};
  default_device_.clear();
  moving_to_.clear();
  listing_.clear();
  listing_under_way_ = false;
  list_again_ = false;
}

}  // namespace sonitap::audio
