/*
 * layerStackModel.h - a program of stream operations run through a stack of
 * stream layers and checked against a plain model of the bytes; shared by
 * the layer model test and the layer-stack fuzz harness.
 *
 * The program's bytes choose the stack (a memory or file stream, read or
 * written, under up to three buffered, context-buffer and direct-buffer
 * layers) and then a sequence of reads, blocking reads, message-buffer
 * reads, skips, marks with limits, resets, position gets and sets,
 * pre-reads, byte and bit-field writes and flushes, ended by a close or by
 * freeing the context.  Every byte read is compared with the message at the
 * model's position, every byte written with what reaches the bottom stream,
 * and every allocation must be given back at the end.  Bytes beyond the end
 * of the program read as zero, so any input is a program.
 *
 * The counting allocator of failalloc.h must be installed while a program
 * runs (the function checks that nothing is left outstanding).
 */
#ifndef ZQRT_TEST_LAYERSTACKMODEL_H
#define ZQRT_TEST_LAYERSTACKMODEL_H

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace zqmodel {

/* Runs the program; the file stream works on files in scratchDir.  Returns
   an empty text when every check held, else what went wrong and where. */
std::string runLayerStackProgram(const uint8_t* program, size_t size, const std::string& scratchDir);

} // namespace zqmodel

#endif
