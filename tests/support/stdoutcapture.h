/*
 * stdoutcapture.h - test fixtures that collect printed output: standard
 * output redirected into a scratch file, and a print-stream callback that
 * appends into a string.
 */
#ifndef STDOUTCAPTURE_H
#define STDOUTCAPTURE_H

#include <stdarg.h>
#include <string>

/* Redirects file descriptor 1 into a scratch file for its lifetime.
   take() flushes stdout and returns everything written so far (and empties
   the scratch file); pending() returns what has reached the file without
   flushing stdout first, to tell flushed output from buffered output. */
class StdoutCapture {
public:
   StdoutCapture();
   ~StdoutCapture();
   std::string take();
   std::string pending();
   StdoutCapture(const StdoutCapture&) = delete;
   StdoutCapture& operator=(const StdoutCapture&) = delete;
private:
   std::string readFile();
   int savedFd_;
   int fileFd_;
};

/* Print-stream callback: user data is a std::string that receives the
   formatted text. */
void appendToStringCB(void* userData, const char* fmtspec, va_list arglist);

/* A path in the test's scratch directory (ZQRT_TEST_TMP, else /tmp). */
std::string scratchPath(const std::string& name);

/* Writes text to a file and returns the path. */
std::string writeScratchFile(const std::string& name, const std::string& text);

/* Whole contents of a file. */
std::string readWholeFile(const std::string& path);

#endif /* STDOUTCAPTURE_H */
