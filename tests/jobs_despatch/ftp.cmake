# FTP transfer against a loopback FTP server (python3-pyftpdlib).
vok_add_test(jobs.despatch.FtpTransfer ftp_transfer_test.cpp LIBS ${VOK_DESPATCH_TEST_LIBS})
