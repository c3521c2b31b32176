/* Reads a DPAPI blob from the first file and writes what it protects to the second: the smoke
 * run's proof that the stored token opens only through Windows' data protection for this user. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
/* windows.h first: dpapi.h needs its types. */
#include <dpapi.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: dpapi_unprotect BLOB_FILE PLAIN_FILE\n");
        return 2;
    }
    FILE *in = fopen(argv[1], "rb");
    if (!in) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    static BYTE blob[65536];
    const size_t size = fread(blob, 1, sizeof blob, in);
    fclose(in);
    DATA_BLOB protectedBlob = { (DWORD)size, blob };
    DATA_BLOB plain = { 0, NULL };
    if (!CryptUnprotectData(&protectedBlob, NULL, NULL, NULL, NULL, CRYPTPROTECT_UI_FORBIDDEN, &plain)) {
        fprintf(stderr, "CryptUnprotectData failed: error %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    FILE *out = fopen(argv[2], "wb");
    if (!out) {
        LocalFree(plain.pbData);
        fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    const int written = fwrite(plain.pbData, 1, plain.cbData, out) == plain.cbData;
    fclose(out);
    LocalFree(plain.pbData);
    return written ? 0 : 1;
}
