// korvant - the text layer's errors and counts, which need no operating system
#pragma once

#include <cstdint> // std::int64_t
#include <limits>

#include <korvant/error.hpp>
#include <korvant/ranged.hpp>

namespace korvant {

inline constexpr instance text_io_site = instance::anonymous("KORVANT.TEXT_IO");

// The file is not open.
using status_error = instance_error<text_io_site, "STATUS_ERROR">;
// The file is open in the other direction.
using mode_error = instance_error<text_io_site, "MODE_ERROR">;
// The operating system did not complete a read or a write.
using device_error = instance_error<text_io_site, "DEVICE_ERROR">;
// A file could not be opened under the name given.
using name_error = instance_error<text_io_site, "NAME_ERROR">;
// Input text that is not the form asked for.
using data_error = instance_error<text_io_site, "DATA_ERROR">;
// Nothing left to read but blanks and line ends.
using end_error = instance_error<text_io_site, "END_ERROR">;
// Text that does not fit where it is to go.
using layout_error = instance_error<text_io_site, "LAYOUT_ERROR">;

// A text field width.
using field = ranged<int, 0, 255>;
// How many line ends new_line writes.
using positive_count = ranged<std::int64_t, 1, std::numeric_limits<std::int64_t>::max()>;

} // namespace korvant
