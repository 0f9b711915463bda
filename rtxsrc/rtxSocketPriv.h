/*
 * rtxSocketPriv.h - internal: the platform error number to status mapping
 * that every socket function uses.
 */
#ifndef RTXSOCKETPRIV_H
#define RTXSOCKETPRIV_H

/* The status of platform error number e. */
int rtxiSocketMapError(int e);

#endif
