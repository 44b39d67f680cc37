#pragma once
// A write past the file-size limit (RLIMIT_FSIZE) raises SIGXFSZ, whose default
// ends the process. Ignored, the write fails with EFBIG instead and the error
// reaches whoever wrote: a failed save, a failed sample, never a lost process.
namespace pelmor::util {

// Called once at process start, before any thread is started.
void fail_writes_past_the_file_size_limit();

}  // namespace pelmor::util
