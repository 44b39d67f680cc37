/*
 * Describes each record as a compile-time tuple of Field values, each pairing a JSON key with a
 * pointer to the member and a flag saying whether input may omit it. for_each unpacks that tuple
 * with an index sequence and calls a visitor once per field in tuple order, which is the order the
 * writer emits keys. A record without a Describe specialization cannot be walked, and the Record
 * concept tests for exactly that.
 */
#pragma once
// One description per record: its name and its fields in declaration order.
// The JSON reader and writer both walk these, so a field is named once.
#include <cstddef>
#include <string_view>
#include <tuple>
#include <utility>

#include "records/records.h"

namespace pelmor::records::fields {

template <class R, class M>
struct Field {
  using Record = R;
  using Member = M;
  std::string_view name;
  // Applied as record.*member to read or assign this field of one particular record.
  M R::*member;
  bool may_be_absent;  // absent in input: the member keeps its default value
};

// R and M are deduced from the member pointer, so required("id", &Span::id) yields a Field<Span,
// std::int64_t>.
template <class R, class M>
constexpr Field<R, M> required(std::string_view name, M R::*member) {
  return {name, member, false};
}

template <class R, class M>
constexpr Field<R, M> optional(std::string_view name, M R::*member) {
  return {name, member, true};
}

// Left undefined, so only the specializations below can be walked; any other type fails to compile
// in for_each.
template <class R>
struct Describe;

template <>
struct Describe<Span> {
  static constexpr std::string_view name = "Span";
  static constexpr auto all = std::make_tuple(
      required("id", &Span::id), required("start_ts", &Span::start_ts),
      required("end_ts", &Span::end_ts), required("app", &Span::app),
      required("title", &Span::title), required("idle", &Span::idle));
};

template <>
struct Describe<SpanInput> {
  static constexpr std::string_view name = "SpanInput";
  static constexpr auto all = std::make_tuple(
      required("start_ts", &SpanInput::start_ts), required("end_ts", &SpanInput::end_ts),
      required("app", &SpanInput::app), required("title", &SpanInput::title),
      required("idle", &SpanInput::idle));
};

// Input may omit id, start_ts, end_ts and evidence, but the writer still emits all of them, as
// null or an empty array when unset.
template <>
struct Describe<Entry> {
  static constexpr std::string_view name = "Entry";
  static constexpr auto all = std::make_tuple(
      optional("id", &Entry::id), required("date", &Entry::date),
      optional("start_ts", &Entry::start_ts), optional("end_ts", &Entry::end_ts),
      required("minutes", &Entry::minutes), required("project", &Entry::project),
      required("client", &Entry::client), required("description", &Entry::description),
      required("billable", &Entry::billable), required("confidence", &Entry::confidence),
      required("status", &Entry::status), required("source", &Entry::source),
      optional("evidence", &Entry::evidence));
};

// An absent rate keeps its default of 0, which the member's own comment gives as the business
// default rate.
template <>
struct Describe<Project> {
  static constexpr std::string_view name = "Project";
  static constexpr auto all = std::make_tuple(
      optional("id", &Project::id), required("name", &Project::name),
      required("client", &Project::client), required("color", &Project::color),
      required("keywords", &Project::keywords), required("billable", &Project::billable),
      required("min_minutes", &Project::min_minutes), optional("rate", &Project::rate));
};

template <>
struct Describe<Invoice> {
  static constexpr std::string_view name = "Invoice";
  static constexpr auto all = std::make_tuple(
      optional("id", &Invoice::id), required("number", &Invoice::number),
      required("client", &Invoice::client), required("bill_to", &Invoice::bill_to),
      required("issue_date", &Invoice::issue_date), required("due_date", &Invoice::due_date),
      required("currency", &Invoice::currency), required("vat_rate", &Invoice::vat_rate),
      required("lines", &Invoice::lines), required("subtotal", &Invoice::subtotal),
      required("vat", &Invoice::vat), required("total", &Invoice::total),
      required("status", &Invoice::status));
};

template <>
struct Describe<TrackingStatus> {
  static constexpr std::string_view name = "TrackingStatus";
  static constexpr auto all = std::make_tuple(
      required("paused", &TrackingStatus::paused),
      required("last_sample_ts", &TrackingStatus::last_sample_ts),
      required("titles_ok", &TrackingStatus::titles_ok),
      required("platform", &TrackingStatus::platform));
};

// Satisfied just for types whose Describe specialization exposes a static all.
template <class R>
concept Record = requires { Describe<R>::all; };

// The number of described fields, e.g. 6 for Span and 13 for Entry or Invoice.
template <class R>
constexpr std::size_t count = std::tuple_size_v<decltype(Describe<R>::all)>;

// Calls fn(field, index) for every field of R, in declaration order.
template <class R, class F>
void for_each(F&& fn) {
  // An immediately invoked template lambda: the comma fold calls fn in order for I = 0 up to
  // count-1, so for Span the visitor sees "id" at index 0 through "idle" at index 5.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (fn(std::get<I>(Describe<R>::all), I), ...);
  }(std::make_index_sequence<count<R>>{});
}

}  // namespace pelmor::records::fields
