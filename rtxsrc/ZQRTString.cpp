/*
 * ZQRTString.cpp - the owned text value.
 */
#include "ZQRTString.h"

#include <new>
#include <string.h>

#include "rtxPrint.h"
#include "rtxUTF8.h"

/* What a string holds when not even one byte could be had: never released. */
static char sNoMemory[1] = {0};

/* A new array holding a copy of s (s not null), or null without memory. */
static char* copyText(const char* s)
{
   size_t size = strlen(s) + 1;
   char* copy = new (std::nothrow) char[size];
   if (copy != nullptr)
      rtxUTF8Strcpy((ZQUTF8CHAR*)copy, size, (const ZQUTF8CHAR*)s);
   return copy;
}

static char* copyOrEmpty(const char* s)
{
   char* copy = copyText(s != nullptr ? s : "");
   return copy != nullptr ? copy : sNoMemory;
}

static void releaseText(char* text)
{
   if (text != sNoMemory) delete[] text;
}

ZQRTString::ZQRTString() : value(copyOrEmpty(nullptr)) {}

ZQRTString::ZQRTString(const char* s) : value(copyOrEmpty(s)) {}

ZQRTString::ZQRTString(const ZQRTString& other) : ZQRTStringIF(other), value(copyOrEmpty(other.value)) {}

ZQRTString::~ZQRTString()
{
   releaseText(value);
}

ZQRTString& ZQRTString::operator=(const ZQRTString& other)
{
   // setValue copies before it releases, so a self-assignment is harmless.
   setValue((const ZQUTF8CHAR*)other.value);
   return *this;
}

ZQRTStringIF* ZQRTString::clone()
{
   return new (std::nothrow) ZQRTString(*this);
}

const char* ZQRTString::getValue()
{
   return value;
}

const ZQUTF8CHAR* ZQRTString::getUTF8Value()
{
   return (const ZQUTF8CHAR*)value;
}

void ZQRTString::print(const char* name)
{
   rtxPrintCharStr(name, value);
}

void ZQRTString::setValue(const char* s)
{
   if (s == nullptr) return;
   char* copy = copyText(s);
   if (copy == nullptr) return;
   releaseText(value);
   value = copy;
}

void ZQRTString::setValue(const ZQUTF8CHAR* s)
{
   setValue((const char*)s);
}
