#pragma once
// A cancel that reaches every wait begun before it and none begun after. A wait
// keeps the count it saw when it began; a cancel moves the count on. Nothing can
// set it back, so no later start can undo a cancel that an earlier wait has not
// looked at yet.
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace pelmor::util {

class CancelAll {
 public:
  // One wait's view of the cancels. Copies share the count, so a ticket outlives
  // the CancelAll it came from.
  class Ticket {
   public:
    bool cancelled() const { return count_->load() != seen_; }

   private:
    friend class CancelAll;
    Ticket(std::shared_ptr<const std::atomic<std::uint64_t>> count, std::uint64_t seen)
        : count_(std::move(count)), seen_(seen) {}

    std::shared_ptr<const std::atomic<std::uint64_t>> count_;
    std::uint64_t seen_;
  };

  // For a wait that starts now: cancelled by the next cancel() and every later one.
  Ticket ticket() const { return Ticket(count_, count_->load()); }

  // Ends every wait whose ticket was taken before this call.
  void cancel() { count_->fetch_add(1); }

 private:
  std::shared_ptr<std::atomic<std::uint64_t>> count_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};

}  // namespace pelmor::util
