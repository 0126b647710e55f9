# Fish completion for verlix: the long options, the values of --format and --shard, and
# file names where an option or a path argument takes one. Installed as
# share/fish/vendor_completions.d/verlix.fish.

complete -c verlix -l compare -d 'List the files that differ between two trees'
complete -c verlix -l check -r -F -d 'Check the files a listing or an SFV file names'
complete -c verlix -l root -x -a '(__fish_complete_directories)' -d 'With --check, the files are under this directory'
complete -c verlix -l quiet -d 'With --check, print only the problems'
complete -c verlix -l format -x -a 'listing sfv jsonl bsd' -d 'The form of the output'
complete -c verlix -l exclude -x -d 'Leave out the files and directories the pattern matches'
complete -c verlix -l exclude-from -r -F -d 'The same for each pattern in a file, one a line'
complete -c verlix -l one-file-system -d 'Enter no directory on another file system'
complete -c verlix -l progress -d 'A status line on standard error when it is a terminal'
complete -c verlix -l threads -x -d 'Checksum on N threads'
complete -c verlix -l new -d 'With --check, also report new and moved files'
complete -c verlix -l new-pattern -x -d 'With --new, only the files whose names the pattern selects'
complete -c verlix -l ignore-missing -d 'With --check, pass over listed files that are gone'
complete -c verlix -l reuse -r -F -d 'Take the CRC of each file whose path, size and times an earlier JSON listing gives'
complete -c verlix -l shard -x -a 'auto' -d 'List, check or compare one shard of the files (I/N or auto)'
complete -c verlix -l output -r -F -d 'Write the listing to a file once whole; {shard} is the shard'
complete -c verlix -l merge -r -F -d 'Join the parts of a sharded listing into one'
complete -c verlix -l read-twice -d 'Read every file twice; list it only when both reads agree'
complete -c verlix -l help -d 'Print the usage text and the long options'
complete -c verlix -l version -d 'Print the version of verlix'
