/*
 * Collects printed output for tests, either by pointing descriptor 1 at an unlinked scratch file
 * or by formatting into a string. The capture saves the old descriptor at construction and puts it
 * back at destruction, so nested captures must end in reverse order. Small helpers write and read
 * whole scratch files, and report a file that cannot be created as a test failure.
 */
#include "stdoutcapture.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

std::string scratchPath(const std::string& name)
{
   const char* dir = getenv("ZQRT_TEST_TMP");
   return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/" + name;
}

StdoutCapture::StdoutCapture()
{
   // Text printed earlier must reach the old output before descriptor 1 changes.
   fflush(stdout);
   std::string path = scratchPath("stdout.XXXXXX");
   // mkstemp writes the final name into path, which the unlink below needs. The unlinked file
   // lives on until its descriptors are closed.
   fileFd_ = mkstemp(&path[0]);
   if (fileFd_ < 0) ADD_FAILURE() << "cannot create " << path;
   unlink(path.c_str());
   savedFd_ = dup(1);
   dup2(fileFd_, 1);
}

StdoutCapture::~StdoutCapture()
{
   fflush(stdout);
   dup2(savedFd_, 1);
   close(savedFd_);
   close(fileFd_);
}

std::string StdoutCapture::readFile()
{
   std::string text;
   char piece[4096];
   // Descriptor 1 is a duplicate of fileFd_ and shares its file offset. Reading to the end
   // therefore leaves later output appending.
   lseek(fileFd_, 0, SEEK_SET);
   ssize_t n;
   while ((n = read(fileFd_, piece, sizeof(piece))) > 0) text.append(piece, static_cast<size_t>(n));
   return text;
}

std::string StdoutCapture::pending()
{
   return readFile();
}

std::string StdoutCapture::take()
{
   fflush(stdout);
   std::string text = readFile();
   if (ftruncate(fileFd_, 0) != 0) ADD_FAILURE() << "cannot empty the capture file";
   // Without this, output after the truncation would start at the old offset, behind a gap of zero
   // bytes.
   lseek(fileFd_, 0, SEEK_SET);
   return text;
}

void appendToStringCB(void* userData, const char* fmtspec, va_list arglist)
{
   va_list copy;
   // The measuring call uses up its argument list, so it works on a copy.
   va_copy(copy, arglist);
   int n = vsnprintf(nullptr, 0, fmtspec, copy);
   va_end(copy);
   if (n < 0) return;
   std::string piece(static_cast<size_t>(n) + 1, '\0');
   vsnprintf(&piece[0], piece.size(), fmtspec, arglist);
   piece.resize(static_cast<size_t>(n));
   static_cast<std::string*>(userData)->append(piece);
}

std::string writeScratchFile(const std::string& name, const std::string& text)
{
   std::string path = scratchPath(name);
   FILE* fp = fopen(path.c_str(), "wb");
   if (fp == nullptr) {
      ADD_FAILURE() << "cannot write " << path;
      return path;
   }
   fwrite(text.data(), 1, text.size(), fp);
   fclose(fp);
   return path;
}

std::string readWholeFile(const std::string& path)
{
   std::string text;
   FILE* fp = fopen(path.c_str(), "rb");
   if (fp == nullptr) return text;
   char piece[4096];
   size_t n;
   while ((n = fread(piece, 1, sizeof(piece), fp)) > 0) text.append(piece, n);
   fclose(fp);
   return text;
}
