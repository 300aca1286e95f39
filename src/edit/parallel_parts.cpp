// The parts run through std::async, whose futures join their threads when they go: no thread
// of a part outlives the call.
#include "edit/parallel_parts.hpp"

#include <algorithm>
#include <array>
#include <future>
#include <optional>
#include <system_error>

namespace vellumtide {
namespace {

// Below this a part is not worth a thread; above 4 parts the copies no longer get faster.
constexpr std::size_t smallest_part = std::size_t{8} << 20;
constexpr std::size_t most_parts = 4;

PartOutcome worse(PartOutcome a, PartOutcome b) {
    if (a == PartOutcome::failed || b == PartOutcome::failed) return PartOutcome::failed;
    if (a == PartOutcome::incomplete || b == PartOutcome::incomplete) return PartOutcome::incomplete;
    return PartOutcome::complete;
}

}  // namespace

PartOutcome run_in_parts(std::size_t size,
                         const std::function<PartOutcome(std::size_t offset, std::size_t length)>& work) {
    const std::size_t parts = std::clamp<std::size_t>(size / smallest_part, 1, most_parts);
    const std::size_t part_length = size / parts;
    const auto start_of = [&](std::size_t part) { return part * part_length; };
    const auto length_of = [&](std::size_t part) {
        return part + 1 == parts ? size - start_of(part) : part_length;
    };

    // The futures wait for their threads when they go, also when a later start fails.
    std::array<std::optional<std::future<PartOutcome>>, most_parts> running;
    std::array<std::optional<PartOutcome>, most_parts> finished;
    for (std::size_t part = 1; part < parts; ++part) {
        try {
            running[part] = std::async(std::launch::async, [&work, &start_of, &length_of, part] {
                return work(start_of(part), length_of(part));
            });
        } catch (const std::system_error&) {
            finished[part] = work(start_of(part), length_of(part));
        }
    }
    PartOutcome outcome = work(0, length_of(0));
    for (std::size_t part = 1; part < parts; ++part) {
        outcome = worse(outcome, finished[part] ? *finished[part] : running[part]->get());
    }
    return outcome;
}

}  // namespace vellumtide
