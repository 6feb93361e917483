/*
 * PLDADM32.DLL - the administration library of a metering server.
 *
 * It owns two formats of a server: its daily event logs and the records inside its licence
 * files. The assistant loads the library by name at run time, so the functions below are
 * the whole contract; the typedefs are what a loader casts its look-ups to.
 *
 * Event log (a file in a server's LOGS folder, name chosen by the caller)
 *   offset   0, 8 bytes   "PLDEVLOG"
 *   offset   8, 256 bytes location name given when the file was created: text, cut to 255
 *                         bytes, zero-padded
 *   offset 264            event records one after another, in the order they were put. Each
 *                         is exactly the record size the caller gave (250 for servers before
 *                         version 2.8, 280 after): the event text cut to that size, then zero
 *                         bytes up to it. A full-size record has no terminator.
 *   The header is written by the open call that finds the file empty, so a file created by
 *   any writer starts with exactly one header. Writers lock the file (flock; on Windows a lock
 *   of one byte far past the end, LockFileEx) while they write the header or a record, so
 *   concurrent writers never interleave. The path is the program's text: on Windows,
 *   Windows-1252 whatever the system's code page.
 *
 * Licence file (the caller creates it, opens it and writes its first 512 bytes itself)
 *   Record n (counted from 1) is kept verbatim in bytes n*512 to n*512 + size - 1, where size
 *   is the record size of the call (1 to 512). The library never touches bytes outside that
 *   range, never opens or closes the file, and reads and writes at explicit offsets, so the
 *   caller's file position is left alone. Do not open the file in append mode: the system
 *   then places every write at the end of the file. Record numbers run from 1 to 65535, the
 *   largest count the file header can carry.
 *
 * Every function may be called from several threads at once, each with its own handle or
 * file; a handle is not to be used by two threads at the same time.
 *
 * Misuse never crashes: an unknown handle, a null pointer, a record number or size out of
 * range makes a call do nothing. ADMLicenseGetRecord zero-fills the buffer before reading,
 * so a record it cannot read (bad handle, bad record number, end of file) comes back as
 * zeros; only a null buffer or a size out of range leaves the buffer untouched.
 */
#ifndef PLDADM32_H
#define PLDADM32_H

#ifdef __cplusplus
extern "C" {
#endif

/* The functions a loader finds by name: exported from the DLL on Windows, visible from the
 * shared object elsewhere. */
#if defined(_WIN32)
#define PLDADM_API __declspec(dllexport)
#else
#define PLDADM_API __attribute__((visibility("default")))
#endif

enum {
    PLDADM_LOG_MODE_APPEND = 2,     /* the only open mode: append, creating the file */
    PLDADM_LOCATION_BUFFER = 256,   /* location name field of the log header, with terminator */
    PLDADM_LOG_HEADER_SIZE = 264,
    PLDADM_LICENSE_SLOT_SIZE = 512,
    PLDADM_MAX_RECORD_SIZE = 512,   /* for event and licence records alike */
    PLDADM_MAX_LICENSE_RECORD = 65535
};

/* Opens (mode 2: appends to, creating when missing) the event log at path, a host path.
 * locationNameLength counts the terminator, so at most locationNameLength - 1 bytes of the
 * name are read; a null name counts as empty. reserved is neither read nor written.
 * Returns a handle above 0, or 0 on failure; a path that names a symbolic link (even one
 * leading nowhere) or anything but a regular file fails, without waiting on it. */
PLDADM_API int OpenPLDLogFile(char* path, int mode, char* locationName, int locationNameLength,
                              int* reserved);

/* Appends one record of recordSize bytes holding the first recordLength bytes of record
 * (fewer when a terminator comes first). */
PLDADM_API void PutPLDEventRecord(int handle, const char* record, int recordLength, int recordSize);

PLDADM_API void ClosePLDLogFile(int handle);

/* fileHandle is the C library's file descriptor of the open licence file: on Windows one of
 * the system's C library (msvcrt.dll), which the program and this library share, for
 * instance from _open_osfhandle. */
PLDADM_API void ADMLicenseGetRecord(int fileHandle, int recordNumber, char* buffer, int recordSize);
PLDADM_API void ADMLicensePutRecord(int fileHandle, int recordNumber, const char* buffer,
                                    short recordSize);

typedef int (*OpenPLDLogFileFn)(char*, int, char*, int, int*);
typedef void (*PutPLDEventRecordFn)(int, const char*, int, int);
typedef void (*ClosePLDLogFileFn)(int);
typedef void (*ADMLicenseGetRecordFn)(int, int, char*, int);
typedef void (*ADMLicensePutRecordFn)(int, int, const char*, short);

#ifdef __cplusplus
}
#endif

#endif /* PLDADM32_H */
