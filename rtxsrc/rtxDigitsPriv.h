/*
 * rtxDigitsPriv.h - internal: the two-digit decimal table that the number
 * writers share.  Entry k (two characters) is k in two decimal digits.
 */
#ifndef RTXDIGITSPRIV_H
#define RTXDIGITSPRIV_H

inline constexpr char rtxiDigitPairs[201] =
   "00010203040506070809"
   "10111213141516171819"
   "20212223242526272829"
   "30313233343536373839"
   "40414243444546474849"
   "50515253545556575859"
   "60616263646566676869"
   "70717273747576777879"
   "80818283848586878889"
   "90919293949596979899";

#endif /* RTXDIGITSPRIV_H */
