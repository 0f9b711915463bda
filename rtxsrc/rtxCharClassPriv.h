/*
 * rtxCharClassPriv.h - internal: the byte classes that the text parsers
 * share.  White space is 0x09-0x0D and 0x20; hex digits are 0-9, a-f, A-F.
 */
#ifndef RTXCHARCLASSPRIV_H
#define RTXCHARCLASSPRIV_H

inline bool rtxiIsWhiteSpace(unsigned char c)
{
   return c == 0x20 || (unsigned char)(c - 0x09) <= 0x0D - 0x09;
}

inline bool rtxiIsDigit(unsigned char c)
{
   return (unsigned char)(c - '0') <= 9;
}

/* The value of a hex digit, or -1. */
inline int rtxiHexValue(unsigned char c)
{
   if (c >= '0' && c <= '9') return c - '0';
   if (c >= 'a' && c <= 'f') return c - 'a' + 10;
   if (c >= 'A' && c <= 'F') return c - 'A' + 10;
   return -1;
}

#endif /* RTXCHARCLASSPRIV_H */
