/*
 * Passes values between threads through one ChannelState, shared by all ends and guarded by its
 * mutex. Each Sender holding the state counts in senders, and the receiver's destructor clears
 * receiver_alive, so either side can tell that the other has gone. The queue has no size limit, so
 * sending never waits for room.
 */
#pragma once
// A multi-producer, single-consumer channel between threads. It closes when the
// last sender goes; the receiver then drains what is left and sees Closed.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quillora {

enum class ReceiveStatus { Value, Empty, Closed };

template <class T>
struct TryReceive {
  ReceiveStatus status;
  // Holds a value only when status is Value.
  std::optional<T> value;
};

namespace detail {
template <class T>
struct ChannelState {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> queue;
  size_t senders = 0;
  bool receiver_alive = true;
};
}  // namespace detail

template <class T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> s) : s_(std::move(s)) { attach(); }
  Sender(const Sender& o) : s_(o.s_) { attach(); }
  // Takes over the other sender's place in the count, so senders stays unchanged; the emptied
  // source skips its detach.
  Sender(Sender&& o) noexcept : s_(std::move(o.s_)) {}
  // The parameter is already a copy or a moved sender. After the swap it holds the old state, and
  // its destructor gives up that place.
  Sender& operator=(Sender o) noexcept {
    std::swap(s_, o.s_);
    return *this;
  }
  ~Sender() { detach(); }

  // False when the receiver is gone; the value is dropped.
  bool send(T value) {
    if (!s_) return false;
    {
      std::lock_guard lock(s_->mutex);
      if (!s_->receiver_alive) return false;
      s_->queue.push_back(std::move(value));
    }
    s_->ready.notify_one();
    return true;
  }

 private:
  void attach() {
    if (!s_) return;
    std::lock_guard lock(s_->mutex);
    ++s_->senders;
  }
  void detach() {
    if (!s_) return;
    {
      // Changing the count under the mutex keeps a receiver from missing the wake-up between
      // testing its condition and going to sleep.
      std::lock_guard lock(s_->mutex);
      --s_->senders;
    }
    s_->ready.notify_all();
    s_.reset();
  }
  std::shared_ptr<detail::ChannelState<T>> s_;
};

template <class T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> s) : s_(std::move(s)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&&) noexcept = default;
  ~Receiver() {
    if (!s_) return;
    std::lock_guard lock(s_->mutex);
    s_->receiver_alive = false;
    s_->queue.clear();
  }

  TryReceive<T> try_receive() {
    std::lock_guard lock(s_->mutex);
    return take_locked();
  }

  // Waits for a value; none once the channel is closed and drained.
  std::optional<T> receive() {
    std::unique_lock lock(s_->mutex);
    // The condition also covers spurious wake-ups. It ends only on a value or on closing, so an
    // empty result here means closed.
    s_->ready.wait(lock, [&] { return !s_->queue.empty() || s_->senders == 0; });
    return take_locked().value;
  }

  TryReceive<T> receive_for(std::chrono::milliseconds timeout) {
    std::unique_lock lock(s_->mutex);
    s_->ready.wait_for(lock, timeout, [&] { return !s_->queue.empty() || s_->senders == 0; });
    return take_locked();
  }

 private:
  // The caller must hold the mutex. The queue is checked before the sender count, so values left
  // by departed senders are delivered before Closed is reported.
  TryReceive<T> take_locked() {
    if (!s_->queue.empty()) {
      TryReceive<T> r{ReceiveStatus::Value, std::move(s_->queue.front())};
      s_->queue.pop_front();
      return r;
    }
    return {s_->senders == 0 ? ReceiveStatus::Closed : ReceiveStatus::Empty, std::nullopt};
  }
  std::shared_ptr<detail::ChannelState<T>> s_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto state = std::make_shared<detail::ChannelState<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace quillora
